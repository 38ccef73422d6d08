#version 450
// Stand-in for the cinematic vertex programs that take no vertex buffers
// (full-screen passes, sky, grid, eyes, worlds, particle resolve, inner
// light): a full-screen triangle that reads the frame bindings.
#include "frame.glsl"

void main() {
  uint i = uint(gl_VertexIndex);
  vec2 p = vec2(float((i << 1u) & 2u), float(i & 2u));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0) + frame_touch() * 0.0;
}
