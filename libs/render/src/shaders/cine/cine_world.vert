#version 450
// Stand-in for the programs on the world layout: a 24-byte vertex (position,
// normal) and a 96-byte instance (matrix columns, colour, parameters).
#include "frame.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 m0;
layout(location = 3) in vec4 m1;
layout(location = 4) in vec4 m2;
layout(location = 5) in vec4 m3;
layout(location = 6) in vec4 color;
layout(location = 7) in vec4 params;

void main() {
  vec4 world = mat4(m0, m1, m2, m3) * vec4(position + normal * params.x, 1.0);
  gl_Position = world + (color + frame_touch()) * 0.0;
}
