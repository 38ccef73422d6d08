#version 450
// Stand-in for the particle splat: writes the accumulators it owns.
#define PARTICLES_WRITABLE
#include "frame.glsl"
#include "particles_io.glsl"

layout(local_size_x = 64) in;

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= uint(accum_red.values.length())) return;
  uint touched = uint(particles_touch().x * 0.0 + frame_touch().x * 0.0);
  atomicAdd(accum_red.values[i], touched);
  atomicAdd(accum_green.values[i], touched);
  atomicAdd(accum_blue.values[i], touched);
  atomicMin(accum_depth.values[i], 0xffffffffu);
}
