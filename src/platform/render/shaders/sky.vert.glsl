// The sky: one triangle over the whole view (drawn without vertex data), on the far plane.
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.999999, 1.0);  // on the far plane, behind everything drawn
}
