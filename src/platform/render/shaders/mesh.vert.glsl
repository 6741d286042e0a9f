// The mesh program's vertex stage: one instance per object (its transform rows, colour and
// flags from the instance buffer), world position, normal, albedo and fog amount for the pixel.
//
// Colours are lit in (approximately) linear light: squared on the way in, square-rooted on the
// way out. Cheaper than the exact curve on a software rasterizer, and it looks the same.
//
// The program comes in variants (a #define each, put before this text): TEXTURED, SHADOWS,
// POINTS. A variant leaves out what a batch does not need, which matters where every
// instruction runs per pixel.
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
}
