// The sky gradient (top, horizon, bottom) along each pixel's view direction, with the sun's disc.
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 outColor;
void main() {
    vec4 h = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(h.xyz / h.w);
    float y = d.y;
    vec3 c = y > 0.0 ? mix(uHorizon, uTop, sqrt(y)) : mix(uHorizon, uBottom, sqrt(-y));
    float s = max(dot(d, -uSunDir), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    float s256 = s16 * s16; s256 *= s256; s256 *= s256; s256 *= s256;
    c += uSunColor * (s256 * 0.6 + s16 * 0.08);  // the sun's disc and a soft glow around it
    outColor = vec4(c, 1.0);
}
