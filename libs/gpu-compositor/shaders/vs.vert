#version 450
// One triangle over the whole target; uv runs from (0, 0) at the top left to
// (1, 1) at the bottom right of the visible part.
layout(location = 0) out vec2 uv;

void main() {
  const vec2 positions[3] = vec2[](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
  const vec2 coords[3] = vec2[](vec2(0.0, 1.0), vec2(2.0, 1.0), vec2(0.0, -1.0));
  gl_Position = vec4(positions[gl_VertexIndex], 0.0, 1.0);
  uv = coords[gl_VertexIndex];
}
