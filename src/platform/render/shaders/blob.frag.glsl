// The blob darkens what is under it (multiplied in by the blend) as the sun's shadow would: by
// the share of the light that the sun gives there (uLoss, per colour), fading out to the edge of
// an ellipse, and not again where the still casters' map already shades the ground.
in vec2 vLocal;
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform float uUseMap;
uniform vec3 uLoss;
out vec4 outColor;
void main() {
    float occ = 1.0 - smoothstep(0.35, 1.0, length(vLocal));
    if (uUseMap > 0.5) occ *= texture(uShadowMap, vShadow);
    outColor = vec4(sqrt(vec3(1.0) - uLoss * occ), 1.0);
}
