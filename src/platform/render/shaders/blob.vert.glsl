// A moving caster's blob shadow: a quad lying on the ground under it, where the sun throws its
// shadow. aLocal runs from -1 to 1 across the quad.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aLocal;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
out vec2 vLocal;
out vec3 vShadow;
void main() {
    vLocal = aLocal;
    vShadow = (uShadowMatrix * vec4(aPos, 1.0)).xyz;
    vShadow.z = min(vShadow.z, 1.0);
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
