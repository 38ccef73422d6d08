#version 450
// Stand-in for the wire programs: one 80-byte wire record per instance.
#include "frame.glsl"

layout(location = 0) in vec4 a;
layout(location = 1) in vec4 b;
layout(location = 2) in vec4 na;
layout(location = 3) in vec4 nb;
layout(location = 4) in vec4 s;

void main() {
  vec4 end = (gl_VertexIndex & 1) == 0 ? a : b;
  gl_Position = vec4(end.xyz, 1.0) + (na + nb + s + frame_touch()) * 0.0;
}
