// Group 1 "cine particles": the scene depth, the red, green, blue and depth
// light accumulators and the particle pool. Fragment programs only read the
// accumulators (PARTICLES_WRITABLE left undefined).
#ifdef PARTICLES_WRITABLE
#define ACCUMULATOR buffer
#else
#define ACCUMULATOR readonly buffer
#endif
layout(set = 1, binding = 0) uniform texture2D scene_depth;
layout(set = 1, binding = 1) ACCUMULATOR AccumRed { uint values[]; } accum_red;
layout(set = 1, binding = 2) ACCUMULATOR AccumGreen { uint values[]; } accum_green;
layout(set = 1, binding = 3) ACCUMULATOR AccumBlue { uint values[]; } accum_blue;
layout(set = 1, binding = 4) ACCUMULATOR AccumDepth { uint values[]; } accum_depth;
layout(set = 1, binding = 5) readonly buffer Pool { vec4 entries[]; } pool;

vec4 particles_touch() {
  uint sum = accum_red.values[0] + accum_green.values[0] + accum_blue.values[0] + accum_depth.values[0];
  return texelFetch(scene_depth, ivec2(0), 0) + pool.entries[0] + vec4(float(sum));
}
