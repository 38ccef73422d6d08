#version 450
// Stand-in for the particle resolve: light into the colour target, linear
// depth into the second.
#include "frame.glsl"
#include "particles_io.glsl"

layout(location = 0) out vec4 light;
layout(location = 1) out vec4 linear_depth;

void main() {
  light = (frame_touch() + particles_touch()) * 0.0;
  linear_depth = vec4(0.0);
}
