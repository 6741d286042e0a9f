// The mesh program's vertex stage: one instance per object (its transform rows, colour and
// flags from the instance buffer), world position, normal, albedo and fog amount for the pixel.
//
// Colours are lit in (approximately) linear light: squared on the way in, square-rooted on the
// way out. Cheaper than the exact curve on a software rasterizer, and it looks the same.
//
// The program comes in variants (a #define each, put before this text): TEXTURED, SHADOWS,
// POINTS, ONE_TAP, VERTEX_LIT. A variant leaves out what a batch does not need, which matters
// where every instruction runs per pixel. VERTEX_LIT (the cheap preset) lights each vertex here
// and finds its place in the shadow map too (the map's projection is orthographic, so that place
// interpolates exactly): the pixel stage is left with the picture, one shadow tap and the fog.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;  // x: flat shading, y: receives shadows
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform float uFogDensity;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vAlbedo;
out float vFog;
flat out vec2 vFlags;
#ifdef TEXTURED
out vec2 vUv;
#endif
#ifdef VERTEX_LIT
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
out vec3 vLight;     // ambient and point lights
out vec4 vSun;       // rgb: the sun's light on this vertex, a: its angle term (0: facing away)
out vec3 vGloss;     // the highlight
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
uniform float uNormalOffset;
out vec3 vShadow;    // place and depth in the shadow map
#endif
#ifdef POINTS
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
#endif
#endif
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    // Normals go through the cofactor matrix (the inverse transpose up to scale), so squashed
    // and stretched primitives stay correctly lit.
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 x12 = cross(c1, c2);
    mat3 cof = mat3(x12, cross(c2, c0), cross(c0, c1));
    vNormal = (dot(c0, x12) < 0.0 ? -1.0 : 1.0) * (cof * aNormal);
    vWorld = world;
    vec4 base = aColor * iColor;
    vAlbedo = vec4(base.rgb * base.rgb, base.a);
    vFog = 1.0 - exp(-uFogDensity * distance(world, uCamPos));
    vFlags = iParams.xy;
#ifdef TEXTURED
    vUv = vec2(aUv.x, 1.0 - aUv.y);  // mesh v runs up, pictures are stored top row first
#endif
    gl_Position = uViewProj * vec4(world, 1.0);
#ifdef VERTEX_LIT
    vec3 v = normalize(uCamPos - world);
    vec3 n = normalize(vNormal);
    if (dot(n, v) < 0.0) n = -n;
    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    vLight = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
#ifdef POINTS
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - world;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        vLight += uPointColor[i] * (max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall);
    }
#endif
    vSun = vec4(uSunColor * ndl, ndl);
    float sp = max(dot(n, normalize(l + v)), 0.0);
    sp *= sp; sp *= sp; sp *= sp; sp *= sp; sp *= sp;
    vGloss = uSunColor * (0.07 * sp * step(1e-4, ndl));
#ifdef SHADOWS
    vShadow = (uShadowMatrix * vec4(world + n * uNormalOffset, 1.0)).xyz;
    vShadow.z = min(vShadow.z, 1.0);
#endif
#endif
}
