#version 450
// Stand-in for the programs on the model layout: a 32-byte vertex (position,
// normal, uv), the 96-byte instance and the fracture data (piece, wall side).
#include "frame.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 8) in vec2 uv;
layout(location = 2) in vec4 m0;
layout(location = 3) in vec4 m1;
layout(location = 4) in vec4 m2;
layout(location = 5) in vec4 m3;
layout(location = 6) in vec4 color;
layout(location = 7) in vec4 params;
layout(location = 9) in vec4 piece;
layout(location = 10) in vec4 wall_side;

void main() {
  vec4 world = mat4(m0, m1, m2, m3) * vec4(position + normal * params.x, 1.0);
  gl_Position = world + (color + piece + wall_side + vec4(uv, 0.0, 0.0) + frame_touch()) * 0.0;
}
