// Edge smoothing after the 3D view is drawn, instead of multisampling: where the brightness of
// a pixel and its four diagonal neighbours differs enough to be a geometric edge, the pixel is
// blended along the edge (across the brightness gradient's normal) from two or four filtered
// samples. A blend that comes out brighter or darker than the neighbourhood crossed a second
// edge: the shorter, two-sample blend is taken then. Flat areas and gentle shading keep their
// pixels as they are.
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;   // one pixel of uScene, in texture coordinates
out vec4 outColor;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

vec3 at(ivec2 p, ivec2 last) { return texelFetch(uScene, clamp(p, ivec2(0), last), 0).rgb; }

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(uScene, 0) - 1;
    vec3 m = at(p, last);
    float lm = luma(m);
    float nw = luma(at(p + ivec2(-1, 1), last));
    float ne = luma(at(p + ivec2(1, 1), last));
    float sw = luma(at(p + ivec2(-1, -1), last));
    float se = luma(at(p + ivec2(1, -1), last));
    float lo = min(lm, min(min(nw, ne), min(sw, se)));
    float hi = max(lm, max(max(nw, ne), max(sw, se)));
    if (hi - lo < max(1.0 / 24.0, hi * 0.125)) {
        outColor = vec4(m, 1.0);
        return;
    }
    // The gradient (right, up) turned a quarter: the way the edge runs.
    vec2 dir = vec2((sw + se) - (nw + ne), (ne + se) - (nw + sw));
    float damp = max((nw + ne + sw + se) * (0.25 / 8.0), 1.0 / 128.0);
    dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + damp), vec2(-8.0), vec2(8.0)) * uTexel;
    vec3 two = 0.5 * (texture(uScene, vUv + dir * (1.0 / 3.0 - 0.5)).rgb + texture(uScene, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 four = two * 0.5 + 0.25 * (texture(uScene, vUv - dir * 0.5).rgb + texture(uScene, vUv + dir * 0.5).rgb);
    float l4 = luma(four);
    outColor = vec4(l4 < lo || l4 > hi ? two : four, 1.0);
}
