#version 450
// The sky: one triangle covering the screen at the far plane.
#extension GL_GOOGLE_include_directive : require
#include "scene_frame.glsl"

layout(location = 0) out vec2 ndc;

void main() {
  uint i = uint(gl_VertexIndex);
  vec2 p = vec2(float((i << 1u) & 2u), float(i & 2u)) * 2.0 - 1.0;
  ndc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
