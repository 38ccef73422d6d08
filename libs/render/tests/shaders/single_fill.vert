#version 450
// The full-screen triangle of the one-channel fill.
void main() {
  uint i = uint(gl_VertexIndex);
  gl_Position = vec4(vec2(float((i << 1u) & 2u), float(i & 2u)) * 2.0 - 1.0, 0.0, 1.0);
}
