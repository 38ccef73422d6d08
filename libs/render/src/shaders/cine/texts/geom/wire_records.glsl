// Face wire: the cage, rays, rings, sparks, bursts and lasers drawn as screen quads. Their
// kinds, the vertex record and the helpers every wire step reads.

const int WK_SEGMENT = 0, WK_DOT = 1, WK_RAY = 2, WK_RING = 3, WK_SPARK = 4, WK_BURST = 5, WK_LASER = 6;
const float REGION_EYES = 1.0, REGION_LIPS = 2.0, REGION_NECK = 3.0, REGION_TEMPLES = 4.0, REGION_CHIN = 5.0;
const float RED_SHARE_ADD = 0.12;

struct WIn {
  vec4 a, b, na, nb, s;
};

struct WireEnd {
  vec4 clip;
  vec2 px;
  vec2 hw;    // drawn half width in pixels, coverage scale
  vec3 loc;   // model-space point
  vec3 normal;
  vec3 world;
  vec4 fx;    // kind, tint, gain, chroma split in pixels
  float geo;  // surface distance from the nose, or the place along a laser
};

float wire_region(float w) { return floor(w / 16.0 + 0.001); }
float wire_distance(float w) { return w - 16.0 * wire_region(w); }
float wire_h(uint row) { return max(elems.rows[row].t.w, 0.001); }
vec3 wire_nose(uint row) { return elems.rows[row].u.xyz; }
float wire_beat() { return frame.jit.w; }

// The region the cycle picks at step k: eyes, lips, temples, neck, chin.
float region_cycle(float k) {
  const float order[5] = float[5](REGION_EYES, REGION_LIPS, REGION_TEMPLES, REGION_NECK, REGION_CHIN);
  return order[to_u32(trem(max(k, 0.0), 5.0))];
}

float wire_dissolve(uint row, float region) {
  vec4 s = elems.rows[row].s;
  if (s.x <= 0.0) return 0.0;
  float x = wire_beat() / 4.0 / max(s.y, 1e-3), u = fract(x);
  if (region_cycle(floor(x)) != region) return 0.0;
  return smoothstep(0.0, 0.35, u) * (1.0 - smoothstep(0.55, 1.0, u)) * min(s.x, 1.0);
}

float wire_grow(uint row, float dist) {
  float bars = elems.rows[row].s.z;
  if (bars <= 0.0) return 1.0;
  float h = wire_h(row), radius = 3.0 * fract(wire_beat() / 4.0 / bars) * h;
  return 1.0 - smoothstep(radius - 0.02 * h, radius, dist);
}

vec3 wire_world(uint row, vec3 p) { return (elems.rows[row].m * vec4(rig_pos(row, p), 1.0)).xyz; }
vec3 wire_lifted(uint row, vec3 p, vec3 n) { return wire_world(row, p + n * elems.rows[row].h.w); }
float seed_key(float seed) { return floor(seed * 65535.0); }
