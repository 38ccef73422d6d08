#version 450
// The full-screen triangle of the depth-coverage pass, at depth 0.
void main() {
  uint i = uint(gl_VertexIndex);
  vec2 p = vec2(float((i << 1u) & 2u), float(i & 2u)) * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
