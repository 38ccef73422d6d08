// GPU particles: splat into the light accumulators and resolve them. Stand-ins of their
// interfaces until the particle programs are written.

// Group 1 "cine particles". Fragment programs only read the accumulators.
#if defined(cs_splat) || defined(cs_text)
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

// ---- Splatting, shared with the programs compiled after this text ----
const float SCALE = 4096.0;  // fixed point of the light accumulators

// Pixel x, y and view depth of world point p.
vec3 to_screen(vec3 p) {
  vec4 clip = frame.vp * vec4(p, 1.0);
  vec2 ndc = clip.xy / clip.w;
  return vec3((ndc.x * 0.5 + 0.5) * frame.res.x, (0.5 - 0.5 * ndc.y) * frame.res.y, clip.w);
}

#if defined(cs_splat) || defined(cs_text)
// Light is stored as value x SCALE plus a dither, so small energies add up
// without bias; depth as 0xffffffff minus the depth's bits, so the atomic
// maximum keeps the nearest.
void deposit(int x, int y, vec3 c, float d, float jit) {
  ivec2 size = textureSize(scene_depth, 0);
  if (x < 0 || y < 0 || x >= size.x || y >= size.y) return;
  uint i = uint(y) * uint(size.x) + uint(x);
  atomicAdd(accum_red.values[i], to_u32(c.r * SCALE + jit));
  atomicAdd(accum_green.values[i], to_u32(c.g * SCALE + jit));
  atomicAdd(accum_blue.values[i], to_u32(c.b * SCALE + jit));
  if (lum(c) > 0.02) atomicMax(accum_depth.values[i], 0xffffffffu - floatBitsToUint(max(d, 0.0)));
}

// A point of radius r pixels at s: small points share their energy
// bilinearly among the four pixels around them, larger ones fill a disc.
void splat_point(vec2 s, float r, vec3 c, float d, float jit) {
  if (r <= 1.0) {
    vec3 e = c * PI * max(r * r, 0.04);
    vec2 q = s - 0.5;
    vec2 base = floor(q), f = q - base;
    int x = to_i32(base.x), y = to_i32(base.y);
    deposit(x, y, e * (1.0 - f.x) * (1.0 - f.y), d, jit);
    deposit(x + 1, y, e * f.x * (1.0 - f.y), d, jit);
    deposit(x, y + 1, e * (1.0 - f.x) * f.y, d, jit);
    deposit(x + 1, y + 1, e * f.x * f.y, d, jit);
    return;
  }
  int reach = to_i32(ceil(r));
  int cx = to_i32(floor(s.x)), cy = to_i32(floor(s.y));
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      vec2 centre = vec2(float(cx + dx), float(cy + dy)) + 0.5;
      float q = distance(centre, s) / r;
      if (q < 1.0) deposit(cx + dx, cy + dy, c * (1.0 - q * q) * 2.0, d, jit);
    }
}
#endif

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
