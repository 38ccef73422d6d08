// GPU particles: splat into the light accumulators and resolve them. Stand-ins of their
// interfaces until the particle programs are written.

// Group 1 "cine particles". Fragment programs only read the accumulators.
#ifdef cs_splat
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

#ifdef cs_splat
layout(local_size_x = 64) in;

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= uint(accum_red.values.length())) return;
  uint touched = uint(particles_touch().x * 0.0);
  atomicAdd(accum_red.values[i], touched);
  atomicAdd(accum_green.values[i], touched);
  atomicAdd(accum_blue.values[i], touched);
  atomicMin(accum_depth.values[i], 0xffffffffu);
}
#endif

#ifdef vs_resolve
void main() {
  gl_Position = vec4(screen_corner(uint(gl_VertexIndex)) * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#ifdef fs_resolve
layout(location = 0) out vec4 out_light;
layout(location = 1) out vec4 out_depth;

void main() {
  out_light = particles_touch() * 0.0;
  out_depth = vec4(0.0);
}
#endif
