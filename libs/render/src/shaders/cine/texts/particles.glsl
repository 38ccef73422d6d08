// GPU particles: every particle of every emitter is a function of (emitter, index, time),
// evaluated and splatted into fixed-point light accumulators by one compute pass, then
// resolved onto the HDR image and the linear depth by one full-screen pass that also
// clears the accumulators. The text and dancer programs are compiled with this text in
// front of theirs and splat into the same accumulators.

// Group 1 "cine particles". Only the splats and the resolve write the accumulators.
#if defined(cs_splat) || defined(cs_text) || defined(cs_dancers) || defined(fs_resolve)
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

const float SCALE = 4096.0;      // fixed point of the light accumulators
const float CLOUD_CLEAR = 5.0;   // a cloud fades in only beyond this view depth
const uint M_FLOW = 0u, M_VORTEX = 1u, M_ATTRACTOR = 2u, M_GALAXY = 3u, M_FOUNTAIN = 4u, M_WARP = 5u,
           M_SHELL = 6u, M_MESH = 7u;
const uint F_FACE = 1u, F_BLINK = 2u, F_MORPH = 4u, F_CLOUD = 8u;

float rnd(uint seed, uint k) { return hash1(hash2u(seed, k)); }

// Every pool read stays inside the pool, whatever the row says.
vec4 pool_at(uint i) { return pool.entries[min(i, max(uint(pool.entries.length()), 1u) - 1u)]; }

// Pixel x, y and view depth of world point p.
vec3 to_screen(vec3 p) {
  vec4 clip = frame.vp * vec4(p, 1.0);
  vec2 ndc = clip.xy / clip.w;
  return vec3((ndc.x * 0.5 + 0.5) * frame.res.x, (0.5 - 0.5 * ndc.y) * frame.res.y, clip.w);
}

// The spawn point of a particle on the emitter's unit shape.
vec3 shape_point(uint shape, uint seed) {
  float a = rnd(seed, 11u) * TAU, u = rnd(seed, 12u) * 2.0 - 1.0, r3 = rnd(seed, 13u);
  float s = sqrt(max(1.0 - u * u, 0.0));
  vec3 dir = vec3(s * cos(a), u, s * sin(a));
  if (shape == 1u) return dir;
  if (shape == 2u) return vec3(cos(a), 0.0, sin(a)) * sqrt(r3);
  if (shape == 3u) return vec3(cos(a) * (0.92 + 0.08 * r3), 0.03 * u, sin(a) * (0.92 + 0.08 * r3));
  if (shape == 4u) return vec3(rnd(seed, 14u), rnd(seed, 15u), r3) * 2.0 - 1.0;
  if (shape == 5u) return vec3(u, (r3 - 0.5) * 0.04, (rnd(seed, 14u) - 0.5) * 0.04);
  return dir * pow(r3, 0.3333);
}

struct P {
  vec3 pos;     // now
  vec3 prev;    // one trail length earlier
  vec3 col;
  float facing;
};

// The emitter's polyline in the pool at `u` (wrapping), linearly between its points.
vec3 attractor_at(Emit e, float u) {
  uint n = max(e.v.y, 1u);
  float x = fract(u) * float(n - 1u);
  uint i = to_u32(floor(x));
  uint j = min(i + 1u, n - 1u);
  return mix(pool_at(e.v.x + i).xyz, pool_at(e.v.x + j).xyz, x - float(i));
}

vec3 galaxy_at(Emit e, uint seed, float t, out float x) {
  float radius = e.p.w, speed = e.k.x;
  float arms = 2.0 + float(floatBitsToUint(e.c2.w) % 3u);
  float r2 = rnd(seed, 2u);
  float rr = radius * (0.04 + 0.96 * r2 * r2);
  x = rr / max(radius, 1e-6);
  float arm = floor(rnd(seed, 3u) * arms);
  float g1 = rnd(seed, 4u) + rnd(seed, 5u) + rnd(seed, 6u) - 1.5;
  float g2 = rnd(seed, 7u) + rnd(seed, 8u) + rnd(seed, 9u) - 1.5;
  float th0 = arm / arms * TAU + 2.2 * log(20.0 * x + 1.0) + 0.45 * g1 * (0.4 + x);
  // The arm pattern turns rigidly; each star swings about its place on the arm.
  float th = th0 + 0.5 * speed * t + 0.12 * sin(1.5 * speed / sqrt(x + 0.03) * t + rnd(seed, 10u) * TAU);
  float y = 0.05 * g2 * radius * (0.4 + 2.0 * (1.0 - x) * (1.0 - x));
  return vec3(cos(th) * rr, y, sin(th) * rr);
}

vec3 shell_dir(vec3 d0, float speed, float t) {
  float ay = 0.3 * speed * t, ax = 0.3 * sin(0.1 * t);
  vec3 d = vec3(cos(ay) * d0.x - sin(ay) * d0.z, d0.y, sin(ay) * d0.x + cos(ay) * d0.z);
  return vec3(d.x, cos(ax) * d.y - sin(ax) * d.z, sin(ax) * d.y + cos(ax) * d.z);
}

float shell_radius(Emit e, vec3 d0, float r0, float t) {
  return e.p.w * (1.0 + 0.14 * e.k.w * noise3(3.0 * d0 + 0.4 * e.k.x * t)) * (1.0 + 0.02 * r0) + e.c1.w;
}

vec3 turn_x(vec3 v, float a) { return vec3(v.x, cos(a) * v.y - sin(a) * v.z, sin(a) * v.y + cos(a) * v.z); }
vec3 turn_y(vec3 v, float a) { return vec3(cos(a) * v.x + sin(a) * v.z, v.y, -sin(a) * v.x + cos(a) * v.z); }

// A mesh or face point: the face deformed by the voice, the morph, jitter,
// shimmer and dispersal, in world space, dimmed when facing away.
P mesh_point(Emit e, uint j, uint seed, float r0, float t) {
  uint base = e.v.x + 3u * j;
  vec4 a = pool_at(base), b = pool_at(base + 1u), c = pool_at(base + 2u);
  vec3 p = a.xyz, nrm = b.xyz;
  float voice = e.vo.x, spread = e.vo.z, hiss = e.vo.w, syllable = e.vo2.x, phrase = e.vo2.y;
  if ((e.v.w & F_FACE) != 0u) {
    float open = e.vo.y * e.f.x;
    float jaw = open * 0.32 * a.w;
    p = e.l0.xyz + turn_x(p - e.l0.xyz, jaw);
    nrm = turn_x(nrm, jaw);
    float lip = abs(b.w) * e.f.y, up = max(b.w, 0.0) * e.f.y;
    p.y += up * (0.035 * open + 0.012 * hiss);
    p.x = e.l1.x + (p.x - e.l1.x) * (1.0 + 0.2 * spread * lip);
    p.z += max(-spread, 0.0) * 0.05 * lip;
    p.y += c.x * e.f.z * (0.03 * phrase + 0.035 * syllable * voice);
    p.y -= c.y * e.g.z * e.g.w * 1.3;
    float s = e.f.w;
    float yaw = s * (0.5 * sin(0.6 * t) + 0.3 * voice * sin(1.7 * t));
    float pitch = 0.3 * s * sin(0.43 * t) - 0.04 * open;
    p = turn_y(turn_x(p, pitch), yaw);
    nrm = turn_y(turn_x(nrm, pitch), yaw);
  }
  if ((e.v.w & F_MORPH) != 0u) {
    float k = e.l1.w;
    uint second = e.v.x + 3u * (e.v.y + j);
    p = mix(p, pool_at(second).xyz, k) + curl(2.0 * p, 0.3 * t) * sin(k * PI) * 0.35;
    nrm = normalize(mix(nrm, pool_at(second + 1u).xyz, k) + vec3(0.0, 1e-4, 0.0));
  }
  vec3 jitter = (vec3(rnd(seed, 5u), rnd(seed, 6u), rnd(seed, 7u)) - 0.5) * 2.0 * e.g.x;
  vec3 shimmer = sin(vec3(3.1, 2.7, 3.7) * t + r0 * TAU) * 0.3 * e.g.x;
  float disperse = max(e.g.y * (0.35 + 0.65 * (1.0 - phrase)) + e.c1.w, 2.0 * e.vo2.w);
  p += jitter + shimmer + curl(3.0 * p, 0.2 * t) * disperse;
  P q;
  q.pos = (e.m * vec4(p, 1.0)).xyz;
  q.prev = q.pos;
  vec3 wn = normalize((e.m * vec4(nrm, 0.0)).xyz + vec3(0.0, 1e-7, 0.0));
  float facing = dot(wn, normalize(frame.eye.xyz - q.pos));
  q.facing = facing > 0.0 ? 0.45 + 0.55 * facing : 0.22;
  float m = 1.0 - max(facing, 0.0);
  q.col = mix(e.c1.rgb, e.c2.rgb, clamp(m * m, 0.0, 1.0)) * e.s.z * (1.0 + 0.5 * voice) * q.facing;
  return q;
}

// Particle j of emitter e at show time t.
P evaluate(Emit e, uint j, float t) {
  uint seed = hash2u(j, floatBitsToUint(e.c2.w));
  float r0 = rnd(seed, 0u);
  uint mode = e.u.x;
  if (mode > M_SHELL) return mesh_point(e, j, seed, r0, t);
  float life = max(e.k.y, 0.05), speed = e.k.x, radius = e.p.w, trail = e.s.y;
  float m = rnd(seed, 1u), fade = 1.0;
  vec3 p, prev;
  if (mode == M_FLOW || mode == M_FOUNTAIN) {
    float ta = t + r0 * life;
    float cycle = floor(ta / life);
    float age = ta - cycle * life;
    uint s2 = hash2u(seed, to_u32(cycle + 1000.0));
    p = shape_point(e.u.y, s2) * radius;
    vec3 v;
    if (mode == M_FLOW) {
      float frequency = (0.3 + 2.5 * e.k.z) / max(radius, 0.1);
      float offset = float(e.u.w % 97u);
      float dt = age / 8.0;
      for (int k = 0; k < 8; ++k) {
        v = curl(p * frequency + offset, (t - age + float(k) * dt) * 0.15) * e.k.w * speed;
        p += v * dt;
      }
    } else {
      float vu = speed * (0.6 + 0.8 * rnd(s2, 4u));
      float rise = vu * age * (1.0 - 0.3 * age / life);
      vec3 drift = curl(0.6 * p + vec3(0.0, 0.3 * age, 0.0), 0.1 * t) * e.k.w * age * 0.35 * speed;
      p += vec3(0.0, rise, 0.0) + drift;
      v = vec3(drift.x / max(age, 0.05), vu * (1.0 - 0.6 * age / life), drift.z / max(age, 0.05));
    }
    prev = p - v * trail;
    m = age / life;
    fade = smoothstep(0.0, 0.15 * life, age) * (1.0 - smoothstep(0.7 * life, life, age));
  } else if (mode == M_VORTEX) {
    vec3 p0 = shape_point(e.u.y, seed) * radius;
    float rr = length(p0.xz) + 0.05;
    float w = 1.2 * speed / (rr / max(radius, 0.1) + 0.3);
    float angle = atan(p0.z, p0.x) + w * t;
    float y = 0.6 * p0.y + sin(speed * t + r0 * TAU) * 0.08 * radius;
    p = vec3(cos(angle) * rr, y, sin(angle) * rr);
    prev = vec3(cos(angle - w * trail) * rr, y, sin(angle - w * trail) * rr);
    m = rr / max(radius, 0.1);
  } else if (mode == M_ATTRACTOR) {
    float rate = 0.004 * speed, u = r0 + rate * t;
    vec3 jitter = (vec3(rnd(seed, 5u), rnd(seed, 6u), rnd(seed, 7u)) - 0.5) * 0.02 * radius;
    p = attractor_at(e, u) * 2.0 * radius + jitter;
    prev = attractor_at(e, u - trail * rate) * 2.0 * radius + jitter;
    m = fract(3.0 * u);
  } else if (mode == M_GALAXY) {
    float x;
    p = galaxy_at(e, seed, t, x);
    prev = galaxy_at(e, seed, t - trail, x);
    m = 1.0 - x;
    fade = 0.6 + 1.4 * (1.0 - x) * (1.0 - x);
  } else if (mode == M_WARP) {
    float angle = r0 * TAU;
    float rr = radius * (0.15 + 0.85 * sqrt(rnd(seed, 2u)));
    float z = -100.0 + fract(rnd(seed, 3u) + t * speed / 110.0) * 110.0 + e.c1.w;
    p = vec3(cos(angle) * rr, sin(angle) * rr, z);
    prev = p - vec3(0.0, 0.0, speed * trail);
    m = rr / max(radius, 1e-6);
    fade = smoothstep(-100.0, -75.0, z) * (1.0 - smoothstep(0.0, 10.0, z));
  } else {
    float n = max(float(e.u.z), 1.0);
    float y = 1.0 - 2.0 * (float(j) + 0.5) / n;
    float azimuth = float(j) * 2.3999632;
    float ring = sqrt(max(1.0 - y * y, 0.0));
    vec3 d0 = vec3(cos(azimuth) * ring, y, sin(azimuth) * ring);
    p = shell_dir(d0, speed, t) * shell_radius(e, d0, r0, t);
    prev = shell_dir(d0, speed, t - trail) * shell_radius(e, d0, r0, t - trail);
    m = 0.5 + 0.5 * noise3(2.0 * d0 + vec3(0.0, 0.2 * t, 0.0));
  }
  P q;
  q.pos = (e.m * vec4(p, 1.0)).xyz;
  q.prev = (e.m * vec4(prev, 1.0)).xyz;
  q.facing = 1.0;
  q.col = mix(e.c1.rgb, e.c2.rgb, clamp(m, 0.0, 1.0)) * e.s.z * fade;
  return q;
}

#if defined(cs_splat) || defined(cs_text) || defined(cs_dancers)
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

// Whether screen point s (pixel x, y and view depth) lies within 4 pixels of
// the image and in front of the scene's depth at its pixel.
bool splat_visible(vec3 s) {
  vec2 size = vec2(textureSize(scene_depth, 0));
  vec2 pixel = floor(s.xy);
  if (any(lessThan(pixel, vec2(-4.0))) || any(greaterThanEqual(pixel, size + 4.0))) return false;
  ivec2 at = ivec2(clamp(pixel, vec2(0.0), size - 1.0));
  float zs = texelFetch(scene_depth, at, 0).x;
  return !(zs < 1.0 && s.z > linear_depth(zs) * 1.003 + 0.01);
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
layout(local_size_x = 256) in;

void main() {
  uint g = gl_GlobalInvocationID.x + gl_GlobalInvocationID.y * gl_NumWorkGroups.x * 256u;
  // The emitter owning index g; the scan never passes the table.
  uint count = min(to_u32(frame.cnt.w), uint(emits.rows.length()));
  uint k = 0u;
  for (; k < count; ++k) {
    Emit e = emits.rows[k];
    if (g >= e.u.w && g - e.u.w < e.u.z) break;
  }
  if (k >= count) return;
  Emit e = emits.rows[k];
  P pt = evaluate(e, g - e.u.w, frame.eye.w);
  if (lum(pt.col) < 1e-5) return;
  vec3 s1 = to_screen(pt.pos);
  if (s1.z <= frame.cam.x || !splat_visible(s1)) return;
  float r = min(e.s.x * 0.5 * frame.res.y / (frame.cam.z * s1.z), 3.0);
  vec3 colour = pt.col;
  if ((e.v.w & F_CLOUD) != 0u) colour *= smoothstep(0.35 * CLOUD_CLEAR, CLOUD_CLEAR, s1.z);
  float jit = hash1(g ^ hash_u(to_u32(frame.jit.z)));
  vec3 s0 = s1;
  if (e.s.y > 0.0) {
    vec3 earlier = to_screen(pt.prev);
    if (earlier.z > frame.cam.x) s0 = earlier;
  }
  vec2 span = s1.xy - s0.xy;
  int n = clamp(to_i32(floor(length(span) / max(r, 0.7))) + 1, 1, 16);
  vec3 c = colour / sqrt(float(n));
  for (int i = 0; i < n; ++i) {
    float f = (float(i) + 0.5) / float(n);
    splat_point(s0.xy + span * f, r, c * (0.35 + 0.65 * f), s1.z, jit);
  }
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
  ivec2 p = ivec2(gl_FragCoord.xy);
  uint i = uint(p.y) * uint(textureSize(scene_depth, 0).x) + uint(p.x);
  vec3 c = vec3(0.0);
  uint dq = 0u;
  // Taking the sums also clears them for the next frame.
  if (i < uint(accum_red.values.length())) {
    c = vec3(float(atomicExchange(accum_red.values[i], 0u)), float(atomicExchange(accum_green.values[i], 0u)),
             float(atomicExchange(accum_blue.values[i], 0u))) / SCALE;
    dq = atomicExchange(accum_depth.values[i], 0u);
  }
  // Dense cores keep their hue and structure instead of clipping to a white disc.
  float l = lum(c);
  if (l > 1.5) c *= (1.5 + log(1.0 + l - 1.5)) / l;
  float zs = texelFetch(scene_depth, p, 0).x;
  float d = zs >= 1.0 ? 1e4 : linear_depth(zs);
  if (dq != 0u && lum(c) > 0.15) d = min(d, uintBitsToFloat(0xffffffffu - dq));
  out_light = vec4(c, 0.0);
  out_depth = vec4(d, 0.0, 0.0, 0.0);
}
#endif
