#version 450
// A full-target triangle at the depth the parameters give.
layout(set = 0, binding = 0) uniform Params {
  vec4 color;
  vec4 depth;  // x: depth of every vertex
} params;

void main() {
  const vec2 positions[3] = vec2[](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
  gl_Position = vec4(positions[gl_VertexIndex], params.depth.x, 1.0);
}
