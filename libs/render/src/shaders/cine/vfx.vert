#version 450
// Stand-in for the face-scene effects' vertex programs (quads, full screen).
#include "vfx_io.glsl"

void main() {
  uint i = uint(gl_VertexIndex);
  vec2 p = vec2(float((i << 1u) & 2u), float(i & 2u));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0) + vfx_vertex_touch() * 0.0;
}
