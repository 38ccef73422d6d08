// Shared declarations of the cinematic renderer: frame uniform, element tables, noise, sky.
#version 450
#extension GL_EXT_samplerless_texture_functions : require

// Records of group 0 "cine frame". Only vec4, uvec4 and mat4 members, so the
// std140 and std430 layouts are the packed byte layout the processor writes.
struct Light {
  vec4 pos;  // w: 0 spot, 1 point, 2 sun
  vec4 dir;  // w: cosine of the outer cone
  vec4 col;  // w: cosine of the inner cone
  vec4 ex;   // x: shadowed, y: rim only
};

struct Elem {
  mat4 m;
  vec4 a, b, c, d, e, f, g, h, i, j, k, l, n, o, p, q, r, s, t, u, v;
  vec4 w[16];
  vec4 dv, dw, dx, dy, dz, dh, dk, dt;
  vec4 lc[32];
  vec4 bd, be, gx;
};

struct Emit {
  uvec4 u, v;
  vec4 p, k, s, c1, c2;
  mat4 m;
  vec4 f, g, l0, l1, vo, vo2;
};

layout(set = 0, binding = 0, std140) uniform FrameBlock {
  mat4 vp, vp_nj, prev_vp, shut_vp, inv_vp, shadow_vp;
  vec4 eye, res, jit, au, au2, sky, sky1, sky2, bg, fog, fog2, fogc, flr, flr2, flrc, flr3, pa, pb, pc, cam, cnt, fwd;
  Light lights[12];
  vec4 env, env1, env2, fogv, fogv2, pd, pe;
} frame;
layout(set = 0, binding = 1, std430) readonly buffer ElemTable { Elem rows[]; } elems;
layout(set = 0, binding = 2) uniform sampler lin;
layout(set = 0, binding = 3, std430) readonly buffer EmitTable { Emit rows[]; } emits;
layout(set = 0, binding = 4) uniform texture2D env_tex;
layout(set = 0, binding = 5) uniform sampler env_s;
layout(set = 0, binding = 6, std140) uniform EnvBlock { vec4 sh[9]; vec4 p; } env_u;

const float PI = 3.14159265;
const float TAU = 6.2831853;

// Conversions and idioms that must behave as on the other GPU interface:
// a float turned integer is clamped first (out of range is undefined here),
// float remainder truncates, and smoothstep may run downhill.
uint to_u32(float x) { return uint(clamp(x, 0.0, 4294967040.0)); }
int to_i32(float x) { return int(clamp(x, -2147483520.0, 2147483520.0)); }
float trem(float a, float b) { return a - b * trunc(a / b); }
float sstep(float e0, float e1, float x) {
  float t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Row accessors clamp, because an index past the end is not clamped here.
uint elem_at(float row) { return min(to_u32(row), max(uint(elems.rows.length()), 1u) - 1u); }
uint emit_at(uint row) { return min(row, max(uint(emits.rows.length()), 1u) - 1u); }
uint light_count() { return min(to_u32(frame.cnt.x), 12u); }

// The corner of the one triangle that covers the screen for vertex index i:
// (0, 0), (2, 0) and (0, 2).
vec2 screen_corner(uint i) { return vec2(float((i << 1u) & 2u), float(i & 2u)); }

// ---- Environment (HDRI) ----
bool env_on() { return env_u.p.x > 0.0; }

vec3 env_dir(vec3 d) {
  float c = env_u.p.y, s = env_u.p.z;
  return vec3(c * d.x - s * d.z, d.y, s * d.x + c * d.z);
}

vec2 env_uv(vec3 d) {
  vec3 e = normalize(env_dir(d));
  return vec2(atan(-e.z, -e.x) / TAU + 0.5, 0.5 - asin(clamp(e.y, -1.0, 1.0)) / PI);
}

vec3 env_spec(vec3 d, float rough) {
  vec3 c = textureLod(sampler2D(env_tex, env_s), env_uv(d), clamp(rough, 0.0, 1.0) * env_u.p.w).rgb;
  return c * env_u.p.x;
}

vec3 env_diffuse(vec3 n) {
  vec3 e = env_dir(n);
  float x = e.x, y = e.y, z = e.z;
  vec3 c = env_u.sh[0].rgb * 0.282095;
  c += 0.488603 * (env_u.sh[1].rgb * y + env_u.sh[2].rgb * z + env_u.sh[3].rgb * x);
  c += 1.092548 * (env_u.sh[4].rgb * x * y + env_u.sh[5].rgb * y * z + env_u.sh[7].rgb * x * z);
  c += 0.315392 * env_u.sh[6].rgb * (3.0 * z * z - 1.0);
  c += 0.546274 * env_u.sh[8].rgb * (x * x - y * y);
  return max(c, vec3(0.0)) * env_u.p.x;
}

// ---- Hashing and noise ----
uint hash_u(uint x) {
  uint v = x * 747796405u + 2891336453u;
  v = ((v >> ((v >> 28u) + 4u)) ^ v) * 277803737u;
  return (v >> 22u) ^ v;
}

float hash1(uint x) { return float(hash_u(x) >> 8u) / 16777216.0; }

uint hash2u(uint a, uint b) { return hash_u(a ^ hash_u(b + 0x9e3779b9u)); }

float hash3f(vec3 p) {
  uvec3 q = uvec3(ivec3(clamp(floor(p), -1.0e9, 1.0e9)) + 4096);
  return hash1(q.x ^ hash_u(q.y ^ hash_u(q.z)));
}

float noise3(vec3 p) {
  vec3 i = floor(p);
  vec3 f = p - i;
  vec3 u = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
  float x00 = mix(hash3f(i), hash3f(i + vec3(1, 0, 0)), u.x);
  float x10 = mix(hash3f(i + vec3(0, 1, 0)), hash3f(i + vec3(1, 1, 0)), u.x);
  float x01 = mix(hash3f(i + vec3(0, 0, 1)), hash3f(i + vec3(1, 0, 1)), u.x);
  float x11 = mix(hash3f(i + vec3(0, 1, 1)), hash3f(i + vec3(1, 1, 1)), u.x);
  return 2.0 * mix(mix(x00, x10, u.y), mix(x01, x11, u.y), u.z) - 1.0;
}

// Two fractal sums at one octave count from one loop, the second only when
// `both`. The software rasteriser's compiler spends time on every loop of a
// program over the whole inlined program, so that a few loops too many in a
// function inlined often (the sky) stall the first draw for minutes.
vec2 fbm_pair(vec3 a, vec3 b, bool both, int octaves) {
  vec2 sum = vec2(0.0);
  float amplitude = 0.5;
  vec3 qa = a, qb = b;
  for (int i = 0; i < min(octaves, 8); ++i) {
    sum.x += amplitude * noise3(qa);
    if (both) sum.y += amplitude * noise3(qb);
    qa = 2.03 * qa + vec3(17.1, 3.7, 9.2);
    qb = 2.03 * qb + vec3(17.1, 3.7, 9.2);
    amplitude *= 0.5;
  }
  return sum;
}

float fbm(vec3 p, int octaves) { return fbm_pair(p, p, false, octaves).x; }

vec3 curl(vec3 p, float t) {
  vec3 v = vec3(0.0), q = p;
  float a = 1.0;
  for (int i = 0; i < 3; ++i) {
    vec3 s = sin(q.yzx * 1.7 + vec3(t, 1.3 * t, 0.7 * t));
    vec3 c = cos(q.zxy * 1.3 + vec3(0.9 * t, 1.1 * t, t));
    v += a * vec3(c.y - s.z, c.z - s.x, c.x - s.y);
    q = vec3(1.9 * q.y + 1.3, 1.9 * q.z - 0.7, 1.9 * q.x + 2.1);
    a *= 0.45;
  }
  return 0.5 * v;
}

float lum(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

// ---- Depth and rays ----
float linear_depth(float z) {
  float n = frame.cam.x, f = frame.cam.y;
  return n / max(1.0 + z * (n - f) / f, 1e-6);
}

vec3 ray_dir(vec2 uv) {
  vec4 p = frame.inv_vp * vec4(2.0 * uv.x - 1.0, 1.0 - 2.0 * uv.y, 1.0, 1.0);
  return normalize(p.xyz / p.w - frame.eye.xyz);
}

vec3 world_at(vec2 uv, float d) {
  vec3 r = ray_dir(uv);
  return frame.eye.xyz + r * d / max(dot(r, frame.fwd.xyz), 1e-4);
}

// ---- Sky ----
float stars(vec3 d, float blur) {
  vec3 q = 220.0 * d;
  vec3 cell = floor(q);
  float h = hash3f(cell);
  if (h < 0.965) return 0.0;
  vec3 jitter = vec3(hash3f(cell + 1.3), hash3f(cell + 2.7), hash3f(cell + 5.1)) - 0.5;
  float dist = length(q - (cell + 0.5 + 0.6 * jitter));
  float twinkle = 0.7 + 0.3 * sin(frame.eye.w * (1.0 + 3.0 * h) + 50.0 * h);
  float core = max(1.0 - 1.6 * dist, 0.0);
  return core * core * core * (h - 0.965) * 60.0 * twinkle * (1.0 - blur);
}

// The number of noise octaves the sky spends at a blur (5 sharp, 1 diffuse).
int sky_octaves(float blur) { return to_i32(mix(5.0, 1.0, blur)); }

vec3 sky(vec3 d, float blur) {
  int kind = to_i32(roundEven(frame.sky.x));
  float k = frame.sky.y * (1.0 + frame.sky.w);
  float t = frame.eye.w * frame.sky.z;
  vec3 c1 = frame.sky1.rgb, c2 = frame.sky2.rgb;
  float y = d.y;
  int octaves = sky_octaves(blur);
  vec3 c = frame.bg.rgb * (0.6 + 0.4 * smoothstep(-0.2, 0.8, y));
  // The cloud noise of every kind with clouds from one octave loop, before
  // the kinds branch (see fbm_pair): the aurora's flattened dome, the
  // nebula's dust and knots, the band of the others.
  vec3 p = d / max(y + 0.25, 0.08);
  vec3 cloud_at = kind == 2 ? vec3(0.8 * p.x + 0.1 * t, 0.25 * p.z, 0.05 * t)
                : kind == 3 ? 2.2 * d + vec3(0.02 * t, 0.0, 0.0)
                            : 6.0 * d;
  bool clouded = kind != 0 && kind != 1 && kind != 5;
  vec2 cloud = clouded ? fbm_pair(cloud_at, 4.5 * d + vec3(3.1, 0.03 * t, 1.7), kind == 3, octaves) : vec2(0.0);
  if (kind == 0) {
    c += c1 * 0.35 * exp(-abs(y - 0.02) * mix(9.0, 3.0, blur)) + c2 * 0.08 * exp(-abs(y - 0.35) * 4.0);
  } else if (kind == 1) {
    vec3 pale = mix(vec3(1.0), c1, 0.25);
    float soft = mix(0.04, 0.5, blur);
    float top = sstep(0.55 + soft, 0.55 - soft, abs(d.x)) * sstep(0.55 - soft, 0.75 + soft, y);
    float side = sstep(0.12 + soft, 0.0, abs(y - 0.25)) * smoothstep(0.3, 0.9, abs(d.x));
    float back = sstep(0.2 + soft, 0.0, abs(y - 0.12)) * smoothstep(0.2, 0.9, -d.z);
    c += pale * (2.5 * top + 0.8 * side) + 0.9 * c2 * back + 0.06 * c1 * exp(-5.0 * abs(y));
  } else if (kind == 2) {
    float h = max(y, 0.0);
    float curtain = pow(max(1.0 - abs(3.0 * cloud.x - 0.3), 0.0), mix(6.0, 2.0, blur));
    float fall = smoothstep(0.02, 0.25, h) * exp(-2.0 * h);
    c += 1.6 * mix(c1, c2, smoothstep(0.1, 0.6, h)) * curtain * fall + stars(d, blur) * smoothstep(0.0, 0.2, y);
  } else if (kind == 3) {
    float dust = smoothstep(-0.1, 0.6, cloud.x);
    float knots = max(cloud.y, 0.0);
    c += 0.9 * mix(c1, c2, smoothstep(-0.3, 0.5, cloud.y)) * dust * dust + 2.0 * c2 * knots * knots * knots +
         stars(d, blur) * (1.0 - 0.7 * dust);
  } else if (kind == 5) {
    float h = max(y, 0.0);
    c = mix(0.45 * c1, 0.16 * c2, smoothstep(0.0, 0.45, h)) + 0.4 * frame.bg.rgb;
    c += 1.6 * mix(vec3(1.0), c1, 0.45) * exp(-abs(y - 0.004) * mix(160.0, 30.0, blur));
    if (y >= -0.02) c += 0.55 * c1 * exp(-h * mix(10.0, 5.0, blur));
    c += 0.6 * stars(d, blur) * smoothstep(0.08, 0.35, y);
  } else {
    float band = exp(-6.0 * abs(dot(d, normalize(vec3(0.3, 1.0, 0.2)))));
    c += mix(c1, c2, 0.5) * band * (0.04 + 0.08 * smoothstep(0.0, 0.7, cloud.x)) +
         1.5 * stars(d, blur);
  }
  return max(c * k, vec3(0.0));
}

// ---- Floor ----
// A hash of a floor cell with the salt of one use, so a tile keeps its look.
float cell_hash(vec2 cell, uint salt) {
  ivec2 i = ivec2(clamp(cell, -1.0e9, 1.0e9));
  return hash1(hash2u(uint(i.x) ^ hash_u(salt), uint(i.y)));
}

// The jagged crack line of a cracked tile and its one branch, 0..1.
float floor_crack(vec2 q, vec2 cell, float ts) {
  float angle = cell_hash(cell, 37u) * PI;
  vec2 along = vec2(cos(angle), sin(angle));
  vec2 across = vec2(-along.y, along.x);
  vec2 local = fract(q) - 0.5;
  vec2 seed = cell * 0.37;
  float s = dot(local, along);
  float jag = 0.06 * noise3(vec3(9.0 * s, seed)) + 0.02 * noise3(vec3(31.0 * s, seed + 5.0));
  float offset = (cell_hash(cell, 41u) - 0.5) * 0.5;
  float cw = 0.006 / ts;
  float line_at = 1.0 - smoothstep(0.5 * cw, 1.8 * cw, abs(dot(local, across) - offset - jag));
  vec2 start = along * (cell_hash(cell, 43u) - 0.5) * 0.6 + across * offset;
  float turn = cell_hash(cell, 47u) < 0.5 ? -1.3 : 1.3;
  vec2 branch = normalize(along + turn * across);
  vec2 rel = local - start;
  float run = dot(rel, branch);
  float off = abs(dot(rel, vec2(-branch.y, branch.x)));
  float fade = run < 0.0 ? 0.0 : 1.0 - smoothstep(0.12, 0.3, run);
  float branch_at = (1.0 - smoothstep(0.5 * cw, 1.8 * cw, off)) * fade * 0.9;
  return max(line_at, branch_at);
}

vec4 floor_tile(vec3 p) {
  float ts = max(frame.flr3.w, 1e-3);
  vec2 q = p.xz / ts;
  vec2 cell = floor(q);
  vec2 f = abs(fract(q) - 0.5);
  float edge_dist = max(f.x, f.y);
  float w = 0.018 / ts;
  float seam = smoothstep(0.5 - 1.6 * w, 0.5 - 0.4 * w, edge_dist);
  float blot = cell_hash(floor(3.0 * q), 9u);
  float wet = clamp(smoothstep(0.2, 0.75, cell_hash(cell, 5u)) * (0.65 + 0.35 * blot), 0.0, 1.0);
  float gk = frame.pd.z;
  float grime = 0.0;
  if (gk > 0.0) {
    float na = 0.5 + 0.5 * noise3(vec3(0.9 * p.xz, 0.0));
    float nb = 0.5 + 0.5 * noise3(vec3(4.3 * p.xz, 1.7));
    float nc = 0.5 + 0.5 * noise3(vec3(13.0 * p.xz, 3.1));
    float blotch = smoothstep(0.42, 0.78, 0.6 * na + 0.3 * nb + 0.1 * nc);
    float edge = 1.0 - smoothstep(0.0, 0.16, 0.5 - edge_dist);
    float dirt = cell_hash(cell, 21u);
    float grain = smoothstep(0.5, 0.8, 0.5 + 0.5 * noise3(vec3(38.0 * p.xz, 7.3)));
    grime = clamp((blotch * (0.55 + 0.6 * dirt) + 0.7 * edge * (0.4 + nb) + 0.45 * grain) * gk, 0.0, 1.0);
    wet *= 1.0 - 0.85 * grime;
    if (cell_hash(floor(70.0 * p.xz), 29u) > 1.0 - 0.06 * gk) wet = max(wet, 0.9);
  }
  if (cell_hash(cell, 31u) < frame.pd.w) {
    float crack = floor_crack(q, cell, ts);
    seam = max(seam, crack);
    grime = max(grime, 0.6 * gk * crack);
  }
  return vec4(seam, wet, grime, 0.0);
}

vec3 floor_normal(vec3 p) {
  float ripple = frame.flr.w;
  if (ripple <= 0.0 || abs(p.x) < frame.flr3.x) return vec3(0.0, 1.0, 0.0);
  vec3 q = 1.3 * p;
  float t = frame.eye.w;
  float dx = sin(2.1 * q.x + 1.7 * t) + sin(1.3 * (q.x + q.z) - 1.1 * t) + 0.6 * noise3(vec3(3.0 * q.x, 0.5 * t, 3.0 * q.z));
  float dz = cos(1.9 * q.z - 1.3 * t) + cos(1.5 * (q.x - q.z) + 0.9 * t) +
             0.6 * noise3(vec3(3.0 * q.z, 0.5 * t + 7.0, 3.0 * q.x));
  return normalize(vec3(dx * ripple, 1.0, dz * ripple));
}

// ---- Lighting terms ----
float ggx(vec3 n, vec3 h, float a) {
  float nh = dot(n, h);
  float a2 = a * a;
  float x = nh * nh * (a2 - 1.0) + 1.0;
  return a2 / (PI * x * x + 1e-6);
}

float smith(float nv, float nl, float a) {
  float k = (a + 1.0) * (a + 1.0) / 8.0;
  return nv / (nv * (1.0 - k) + k) * (nl / (nl * (1.0 - k) + k));
}

vec3 env_brdf(vec3 f0, float rough, float nv) {
  vec4 r = rough * vec4(-1.0, -0.0275, -0.572, 0.022) + vec4(1.0, 0.0425, 1.04, -0.04);
  float a004 = min(r.x * r.x, exp2(-9.28 * nv)) * r.x + r.y;
  vec2 ab = vec2(-1.04, 1.04) * a004 + r.zw;
  return f0 * ab.x + ab.y;
}

vec3 light_in(uint i, vec3 p, out vec3 l) {
  Light light = frame.lights[min(i, 11u)];
  int kind = to_i32(roundEven(light.pos.w));
  if (kind == 2) {
    l = -light.dir.xyz;
    return light.col.rgb * 0.25;
  }
  vec3 to_light = light.pos.xyz - p;
  float squared = dot(to_light, to_light);
  l = to_light * inversesqrt(max(squared, 1e-12));
  vec3 radiance = light.col.rgb / max(squared, 0.01);
  if (kind == 0) radiance *= sstep(light.dir.w, light.col.w, dot(-l, light.dir.xyz));
  return radiance;
}

float rim_gate(uint i, vec3 n, vec3 v) {
  if (frame.lights[min(i, 11u)].ex.y <= 0.5) return 1.0;
  float g = 1.0 - clamp(dot(n, v), 0.0, 1.0);
  return g * g * g;
}

float soft_band(float x, float w, float s) {
  return (1.0 - smoothstep(max(w - s, 0.0), w + s, abs(x))) * w / (w + s);
}

vec3 by_largest(vec3 c) { return c / max(max(c.r, max(c.g, c.b)), 1e-4); }

vec3 studio_env(vec3 p, vec3 d, float rough) {
  if (frame.env.x <= 0.0) return vec3(0.0);
  float s = 0.012 + rough * (0.25 + 0.45 * rough);
  float az = atan(d.x, d.z);
  vec3 pale = vec3(0.92, 0.95, 1.0);
  vec3 left = by_largest(frame.env1.rgb), right = by_largest(frame.env2.rgb);
  vec3 c = vec3(0.006, 0.007, 0.01) * (0.5 + 0.5 * smoothstep(-0.3, 0.8, d.y));
  c += 1.6 * pale * soft_band(d.x, 0.32, s) * soft_band(d.z - 0.25, 0.3, s) * smoothstep(0.6 - s, 0.75 + s, d.y);
  c += 1.1 * pale * soft_band(abs(az) - 0.72, 0.06, s) * soft_band(d.y - 0.05, 0.42, s);
  c += 1.4 * left * soft_band(d.y + 0.2, 0.012, s) * soft_band(az + 0.75, 0.7, s);
  c += 1.4 * right * soft_band(d.y - 0.3, 0.012, s) * soft_band(az - 0.75, 0.7, s);
  c += 1.2 * (d.x < 0.0 ? left : right) * soft_band(abs(az) - 1.2, 0.025, s) * soft_band(d.y, 0.6, s);
  for (uint i = 0u; i < light_count(); ++i) {
    if (frame.lights[i].ex.y > 0.5) continue;
    vec3 l;
    light_in(i, p, l);
    vec3 col = frame.lights[i].col.rgb;
    float chord = sqrt(max(2.0 - 2.0 * dot(d, l), 0.0));
    c += col / (1.0 + max(col.r, max(col.g, col.b))) * 1.5 * soft_band(chord, 0.1, s);
  }
  return c * frame.env.x;
}

// The shadow map's uv and depth of p; false outside the map (lit).
bool shadow_coord(vec3 p, out vec3 uvz) {
  vec4 c = frame.shadow_vp * vec4(p, 1.0);
  uvz = vec3(0.0);
  if (c.w <= 0.0) return false;
  vec3 q = c.xyz / c.w;
  uvz = vec3(0.5 + 0.5 * q.x, 0.5 - 0.5 * q.y, q.z);
  return all(greaterThanEqual(uvz.xy, vec2(0.0))) && all(lessThanEqual(uvz.xy, vec2(1.0))) && q.z <= 1.0;
}

float shadow_at(vec3 p, texture2D sh, samplerShadow cmp) {
  vec3 uvz;
  if (!shadow_coord(p, uvz)) return 1.0;
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      sum += textureLod(sampler2DShadow(sh, cmp), vec3(uvz.xy + vec2(x, y) / 2048.0, uvz.z - 0.0015), 0.0);
    }
  }
  return sum / 9.0;
}

// ---- Element glitch: amount gx.x (0 clean, 1 gone), seed gx.y; 20 steps a second ----
float gx_step() { return floor(20.0 * frame.eye.w); }

// A hash of this step, the element's seed, a salt and a key.
float gx_hash(vec4 gx, uint salt, uint key) {
  uint step = to_u32(gx_step());
  return hash1(hash2u(hash2u(step, floatBitsToUint(gx.y) ^ hash_u(salt)), key));
}

float gx_shift(vec4 gx, float y) {
  float g = clamp(gx.x, 0.0, 1.0);
  float band = floor(14.0 * y + 3.0 * gx_hash(gx, 1u, 0u));
  uint key = uint(to_i32(band));
  if (gx_hash(gx, 2u, key) >= 0.2 + 0.8 * g) return 0.0;
  return (gx_hash(gx, 5u, key) - 0.5) * 0.4 * g;
}

vec4 gx_clip(vec4 gx, vec4 clip) {
  if (gx.x <= 0.0) return clip;
  return vec4(clip.x + gx_shift(gx, clip.y / clip.w) * clip.w, clip.yzw);
}

bool gx_drop(vec4 gx, vec2 p) {
  float g = min(gx.x, 1.0);
  if (g <= 0.0) return false;
  if (g >= 0.999) return true;
  if (gx_hash(gx, 7u, 0u) < 0.4 * g * g) return true;
  vec2 q = p * 1080.0 / frame.res.y;
  float row = floor(q.y / 3.0);
  if (trem(row, 3.0) == 0.0 && gx_hash(gx, 9u, uint(to_i32(row))) < 1.6 * g) return true;
  ivec2 block = ivec2(clamp(floor(q / vec2(28.0, 14.0)), -1.0e9, 1.0e9));
  return gx_hash(gx, 11u, hash2u(uint(block.x), uint(block.y))) < pow(g, 1.4);
}

vec3 gx_tint(vec4 gx, vec3 c, vec2 p) {
  float g = clamp(gx.x, 0.0, 1.0);
  uint band = uint(to_i32(floor(p.y * 40.0 / frame.res.y)));
  vec3 split = gx_hash(gx, 17u, band) < 0.5 ? vec3(1.8, 0.3, 0.45) : vec3(0.3, 1.25, 1.8);
  float k = gx_hash(gx, 13u, band) < 0.3 + 0.7 * g ? g : 0.25 * g;
  return mix(c, c * split * (1.0 + 0.6 * g), k);
}