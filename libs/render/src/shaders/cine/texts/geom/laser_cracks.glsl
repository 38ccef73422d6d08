// Laser cracks in the skin where a laser beam roots.

const uint CRACK_KEYS = 28u;  // (gain, radius, branches, glow)
const uint CRACK_TIME = 29u;  // (heal seconds, hold seconds, slots, automation on)

// Laser slot rows are always read in place from the table: a dynamic index
// into a copied row spills it to local memory on every face pixel.
vec4 laser_row(uint row, uint k) { return elems.rows[row].lc[min(k, 31u)]; }

// A slot's timing: (cool, open, kick, width); cool 1 when it has healed.
vec4 laser_slot(uint row, uint slot) {
  vec4 timing = laser_row(row, 7u * slot + 6u);
  float age = timing.x, level = laser_row(row, 7u * slot + 1u).w;
  vec4 keys = laser_row(row, CRACK_TIME);
  bool alive = level > 0.2 || age < 0.12;
  float end = alive ? 1.5 * keys.y : 0.12;
  float cool = clamp((age - end) / max(keys.x, 0.05), 0.0, 1.0);
  float open = smoothstep(-max(timing.y, 0.02), 0.0, age);
  float kick = age >= 0.0 ? exp(-age / 0.08) : 0.0;
  return vec4(cool, open, kick, open * (1.0 + 0.35 * kick) * (1.0 - cool));
}

// Piecewise linear noise along x.
float jag(float x, uint s) {
  uint i = to_u32(floor(x) + 64.0);
  return mix(hash1(131u * s + i), hash1(131u * s + i + 1u), fract(x)) - 0.5;
}

// Distance from q to a line from o along unit a of length l, with the
// overshoot past its end; returns (distance, position along 0..1).
vec2 branch_distance(vec2 q, vec2 o, vec2 a, float l) {
  vec2 d = q - o;
  float along = dot(d, a);
  float across = abs(d.x * a.y - d.y * a.x);
  float over = max(along - l, 0.0);
  return vec2(sqrt(across * across + over * over), clamp(along / max(l, 1e-5), 0.0, 1.0));
}

// One crack around a root with normal n: (line, hot core, glow).
vec3 crack_at(vec3 d, vec3 n, float flip, float size, float seed, float branches, float width) {
  uint s = to_u32(floor(seed * 65535.0));
  float radius = size * (0.6 + 0.4 * hash1(s + 3u));
  if (abs(dot(d, n)) > 0.6 * radius || dot(d, d) > 1.7 * radius * radius || width <= 0.0) return vec3(0.0);
  vec3 t = cross(vec3(0.0, 1.0, 0.0), n);
  if (length(t) < 0.1) t = cross(vec3(0.0, 0.0, 1.0), n);
  t = normalize(t);
  vec3 b = cross(n, t);
  vec2 q = vec2(flip * dot(d, t), dot(d, b)) / radius;
  float rho = length(q);
  uint count = min(2u + to_u32(floor(hash1(s + 5u) * (max(branches, 2.0) - 1.0) * 0.999)), 8u);
  float line_at = 0.0, core = 0.0, nearest = 1e9;
  for (uint k = 0u; k < count; ++k) {
    uint key = s + 17u * k + 11u;
    float base = (float(k) + 0.7 * hash1(key)) / float(count) * TAU;
    float angle = base + jag(7.0 * rho, key + 2u) * 0.7 + jag(19.0 * rho, key + 3u) * 0.25;
    vec2 a = vec2(cos(angle), sin(angle));
    float l = 0.55 + 0.45 * hash1(key + 1u);
    vec2 main = branch_distance(q, vec2(0.0), a, l);
    float w = mix(0.07, 0.012, main.y) * width;
    float cover = 1.0 - smoothstep(w / 2.0, w, main.x);
    core = max(core, cover * (1.0 - smoothstep(0.0, 0.45, main.y)));
    float at = (0.3 + 0.3 * hash1(key + 4u)) * l;
    float turn = (hash1(key + 5u) < 0.5 ? -1.0 : 1.0) * (0.5 + 0.5 * hash1(key + 6u));
    vec2 fork = branch_distance(q, a * at, vec2(cos(angle + turn), sin(angle + turn)), l * (0.3 + 0.25 * hash1(key + 8u)));
    float fw = mix(0.035, 0.008, fork.y) * width;
    line_at = max(line_at, max(cover, 1.0 - smoothstep(fw / 2.0, fw, fork.x)));
    nearest = min(nearest, min(main.x, fork.x));
  }
  float hub = 1.0 - smoothstep(0.05 * width, 0.1 * width, rho);
  float glow = exp(-nearest / 0.09) * (1.0 - smoothstep(0.5, 1.3, rho)) * min(width, 1.0);
  return vec3(max(line_at, hub), max(core, hub), glow);
}

// The cracks of the four laser slots at model point p: (emission, darkening).
vec4 laser_crack(uint row, vec3 p) {
  vec4 keys = laser_row(row, CRACK_KEYS);
  if (keys.x <= 0.0 || elems.rows[row].w[15].x <= 0.0) return vec4(0.0);
  vec3 emission = vec3(0.0);
  float dark = 0.0;
  for (uint slot = 0u; slot < 4u; ++slot) {
    uint r0 = 7u * slot;
    if (laser_row(row, r0).w < 0.5) continue;
    vec4 state = laser_slot(row, slot);
    float cool = state.x;
    if (cool >= 1.0) continue;
    uint band = min(to_u32(roundEven(laser_row(row, r0 + 2u).w)), 2u);
    vec3 colour = elems.rows[row].w[12u + band].rgb;
    float heat = (1.0 - cool) * (1.0 - cool) * (0.55 + 0.45 * state.y);
    float seed = laser_row(row, r0 + 6u).z;
    bool twin = laser_row(row, r0 + 3u).w >= 0.5;
    for (uint side = 0u; side < (twin ? 2u : 1u); ++side) {
      vec3 root = laser_row(row, r0 + 3u * side).xyz;
      vec3 normal = normalize(laser_row(row, r0 + 1u + 3u * side).xyz);
      vec3 c = crack_at(p - root, normal, side == 0u ? 1.0 : -1.0, keys.y, seed, roundEven(keys.z), state.w);
      emission += (mix(colour, 0.35 * colour, cool) * (2.0 * c.x + 0.35 * c.z) + vec3(c.y * 1.5 * (1.0 - cool))) *
                  heat * keys.w * (1.0 + 0.5 * state.z);
      dark = max(dark, c.x * smoothstep(0.05, 0.5, cool) * 0.8);
    }
  }
  float gain = min(keys.x, 1.0);
  return vec4(emission * gain, dark * gain);
}
