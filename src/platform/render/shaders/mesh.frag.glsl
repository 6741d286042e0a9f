// The mesh program's pixel stage: the sun (with its filtered shadow map), hemisphere ambient
// light, a small highlight, up to four point lights and fog; flat or smooth shading. The
// variants are those of mesh.vert.glsl; VERTEX_LIT takes the light from the vertices.
in vec3 vWorld;
in vec3 vNormal;
in vec4 vAlbedo;
in float vFog;
flat in vec2 vFlags;
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec3 uFogColor;
#ifdef TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#ifdef SHADOWS
uniform mat4 uShadowMatrix;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform float uNormalOffset;
float sunShadow(vec3 world, vec3 n) {
    vec3 s = (uShadowMatrix * vec4(world + n * uNormalOffset, 1.0)).xyz;
    s.z = min(s.z, 1.0);
#ifdef ONE_TAP
    // One filtered tap, a 2 x 2 comparison blend: the cheap presets' edge.
    return texture(uShadowMap, s);
#else
    // Four filtered taps, each a 2 x 2 comparison blend: edges fade over a few texels.
    vec2 o = uShadowTexel * 0.75;
    float sum = texture(uShadowMap, vec3(s.xy + vec2(-o.x, -o.y), s.z))
              + texture(uShadowMap, vec3(s.xy + vec2(o.x, -o.y), s.z))
              + texture(uShadowMap, vec3(s.xy + vec2(-o.x, o.y), s.z))
              + texture(uShadowMap, vec3(s.xy + vec2(o.x, o.y), s.z));
    return sum * 0.25;
#endif
}
#endif
#ifdef POINTS
uniform int uPointCount;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
#endif
out vec4 outColor;
#ifdef VERTEX_LIT
in vec3 vLight;
in vec4 vSun;
in vec3 vGloss;
#ifdef SHADOWS
in vec3 vShadow;
#endif
void main() {
    vec4 base = vAlbedo;
#ifdef TEXTURED
    vec4 t = texture(uTex, vUv);
    base *= vec4(t.rgb * t.rgb, t.a);
#endif
    float lit = 1.0;
#ifdef SHADOWS
    if (vFlags.y > 0.5 && vSun.a > 0.0) lit = mix(1.0, texture(uShadowMap, vShadow), uShadowStrength);
#endif
    vec3 c = base.rgb * (vLight + vSun.rgb * lit) + vGloss * lit;
    c = mix(c, uFogColor, vFog);
    outColor = vec4(sqrt(max(c, vec3(0.0))), base.a);
}
#else
void main() {
    vec3 v = normalize(uCamPos - vWorld);
    vec3 n = normalize(vFlags.x > 0.5 ? cross(dFdy(vWorld), dFdx(vWorld)) : vNormal);
    if (dot(n, v) < 0.0) n = -n;
    vec4 base = vAlbedo;
#ifdef TEXTURED
    vec4 t = texture(uTex, vUv);
    base *= vec4(t.rgb * t.rgb, t.a);
#endif
    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    float lit = 1.0;
#ifdef SHADOWS
    if (vFlags.y > 0.5 && ndl > 0.0) lit = mix(1.0, sunShadow(vWorld, n), uShadowStrength);
#endif
    vec3 ambient = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
    float sp = max(dot(n, normalize(l + v)), 0.0);
    sp *= sp; sp *= sp; sp *= sp; sp *= sp; sp *= sp;  // a small plastic highlight (power 32)
    vec3 c = base.rgb * (ambient + uSunColor * (ndl * lit)) + uSunColor * (0.07 * sp * lit * step(1e-4, ndl));
#ifdef POINTS
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
        c += base.rgb * uPointColor[i] * (max(dot(n, d / max(dist, 1e-4)), 0.0) * fall * fall);
    }
#endif
    c = mix(c, uFogColor, vFog);
    outColor = vec4(sqrt(max(c, vec3(0.0))), base.a);
}
#endif
