#version 450
// The lower-left half of the target, wound counter-clockwise with y up.
void main() {
  const vec2 positions[3] = vec2[](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0));
  gl_Position = vec4(positions[gl_VertexIndex], 0.0, 1.0);
}
