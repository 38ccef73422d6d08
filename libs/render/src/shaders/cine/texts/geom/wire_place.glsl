// Where a wire vertex lies, kind by kind: its two world points, width, gain and tint.

struct WirePrim {
  vec3 a, b;  // world points
  vec3 la, lb;  // model-space points
  vec3 n;
  float width, gain, tint, geo_a, geo_b;
};

vec4 burst_event(uint row, uint e, uint k) { return elems.rows[row].w[min(3u * e + k, 11u)]; }

WirePrim wire_vertex(uint row, WIn w) {
  int kind = to_i32(roundEven(w.b.w));
  vec4 hrow = elems.rows[row].h, au = frame.au;
  float h = wire_h(row), beat = wire_beat();
  vec3 nose = wire_nose(row);
  float side = w.s.y, key = seed_key(w.s.x);
  float region = wire_region(w.na.w);
  WirePrim p;
  p.la = w.a.xyz;
  p.lb = w.b.xyz;
  p.n = w.na.xyz;
  p.width = hrow.y;
  p.gain = 1.0;
  p.tint = region;
  p.geo_a = wire_distance(w.na.w);
  p.geo_b = wire_distance(w.nb.w);
  bool lifted = true;
  if (kind == WK_SEGMENT || kind == WK_DOT) {
    if (kind == WK_DOT) p.width = hrow.z;
    float d = wire_dissolve(row, region);
    if (kind == WK_DOT && d > 0.0) {
      float r1 = hash1(to_u32(key)), r2 = hash1(to_u32(key + 17.0));
      p.la += (w.na.xyz * (0.12 + 0.2 * r1) + vec3(side * 0.08 * r2, 0.05 + 0.06 * r1, 0.0)) * h * d;
      p.lb = p.la;
      p.gain = 1.0 + 2.0 * d;
    } else {
      p.gain = 1.0 - d;
    }
    p.gain *= wire_grow(row, p.geo_a) * (1.0 - frame.fog2.w) * shatter_keep(row, 0.5 * (w.a.xyz + w.b.xyz));
    vec3 ride = piece_offset(row, 0.5 * (w.a.xyz + w.b.xyz));
    p.la += ride;
    p.lb += ride;
  } else if (kind == WK_RAY) {
    vec4 r = elems.rows[row].r;
    float k = floor(beat), phi = fract(beat);
    bool lively = region == REGION_EYES || region == REGION_TEMPLES || region == REGION_CHIN;
    bool fires = r.x > 0.0 && hash1(to_u32(key * 7919.0 + floor(k + 1000.0))) < r.z * (lively ? 3.0 : 0.4);
    vec3 dir = normalize(w.na.xyz + 0.6 * (w.a.xyz - nose) / h);
    p.lb = w.a.xyz + dir * r.y * (0.3 + 0.7 * r.w) * min(10.0 * phi, 1.0);
    p.gain = fires ? exp(-3.0 * phi) * r.x * (0.4 + 0.6 * r.w) : 0.0;
    p.width = 0.8 * hrow.y;
  } else if (kind == WK_RING) {
    vec4 t = elems.rows[row].t;
    float ring = roundEven(w.na.w);
    vec3 centre, ax, ay;
    vec2 radius;
    if (ring < 0.5) {
      centre = nose + vec3(0.0, 0.95, -0.55) * h;
      ax = vec3(1.0, 0.0, 0.0);
      ay = normalize(vec3(0.0, 0.18, 1.0));
      radius = vec2(0.42 * h * (1.0 + 0.04 * au.y));
      p.gain = t.x * (0.7 + 0.3 * au.y);
      p.width = 5.0 * hrow.y;
    } else {
      centre = nose + vec3(ring < 1.5 ? 0.21 : -0.21, 0.195, -0.24) * h;
      ax = vec3(1.0, 0.0, 0.0);
      ay = vec3(0.0, 1.0, 0.0);
      radius = vec2(0.13, 0.085) * h;
      p.gain = t.y * (0.6 + 0.4 * au.x);
      p.width = 2.0 * hrow.y;
    }
    p.la = centre + ax * w.a.x * radius.x + ay * w.a.y * radius.y;
    p.lb = centre + ax * w.b.x * radius.x + ay * w.b.y * radius.y;
    p.n = vec3(0.0, 0.0, 1.0);
    p.tint = ring;
    lifted = false;
  } else if (kind == WK_SPARK) {
    float life = fract(0.6 * frame.eye.w + w.s.x);
    float r1 = hash1(to_u32(key + 3.0)), r2 = hash1(to_u32(key + 5.0));
    p.la = nose + vec3(side * (0.45 + 0.2 * r1), -0.95 + 0.6 * life, -0.45 + 0.2 * r2) * h;
    p.lb = p.la;
    p.gain = elems.rows[row].t.z * au.w * (1.0 - life) * smoothstep(0.0, 0.1, life);
    p.width = hrow.z;
    lifted = false;
  } else if (kind == WK_BURST) {
    vec4 v = elems.rows[row].v;
    float id = 4.0 * key + roundEven(w.s.z);
    uint e = to_u32(trem(key, 4.0));
    vec4 ev = burst_event(row, e, 0u), lv = burst_event(row, e, 1u);
    float mid = burst_event(row, e, 2u).x;
    float r1 = hash1(to_u32(3.0 * id + 1.0)), r2 = hash1(to_u32(3.0 * id + 2.0));
    float r3 = hash1(to_u32(5.0 * id + 7.0)), r4 = hash1(to_u32(11.0 * id + 3.0));
    float t = ev.x, u = t / max(v.y * (0.35 + 0.65 * r1), 1e-4);
    vec2 grid = grid_program(row, w.a.xyz, p.geo_a, ev.y, lv, mid);
    bool fires = v.w > 0.5 && ev.z > 0.0 && t >= 0.0 && u < 1.0 &&
                 hash1(to_u32(7919.0 * id + floor(ev.w))) < 0.75;
    vec3 dir = normalize(0.7 * w.na.xyz + vec3(0.6 * side, 0.2, -0.7) +
                         vec3((r2 - 0.5) * 0.6 * side, (r3 - 0.5) * 0.8, (r4 - 0.5) * 0.4));
    float speed = v.z * h * (0.5 + 0.8 * r2) * (0.6 + 0.4 * min(ev.z, 1.5));
    vec3 drift = dir * speed * (1.0 - exp(-2.5 * t)) / 2.5 - vec3(0.0, 0.25 * h * t * t, 0.0);
    p.la = w.a.xyz + w.na.xyz * hrow.w + drift;
    p.lb = p.la;
    float uu = min(u, 1.0);
    p.gain = (fires ? 1.0 : 0.0) * smoothstep(0.4, 0.6, grid.x) * min(ev.z, 2.0) * (1.0 - uu) * (1.0 - uu) *
             smoothstep(0.0, 0.03, t) * v.x;
    p.tint = grid.y;
    p.width = hrow.z * (0.6 + 0.8 * r3) * (1.0 - 0.6 * uu);
    lifted = false;
  } else if (kind == WK_LASER) {
    vec4 beam = elems.rows[row].w[15];
    lifted = false;
    p.geo_a = 0.0;
    p.geo_b = 1.0;
    p.width = beam.y;
    if (roundEven(w.s.z) == 5.0) {
      // A gear root: fires on the kick events while its piece is the armed one.
      uint e = to_u32(roundEven(w.s.w));
      vec4 ev = burst_event(row, e, 0u), lv = burst_event(row, e, 1u);
      float serial = floor(max(ev.w, 0.0));
      float band = floor(hash1(to_u32(23.0 * serial + 36.0)) * 2.999);
      float level = band < 0.5 ? lv.y : (band < 1.5 ? burst_event(row, e, 2u).x : lv.w);
      float gear_gain = elems.rows[row].w[12].w;
      bool fires = abs(elems.rows[row].w[13].w - w.nb.x) < 0.5 && gear_gain > 0.0 && ev.x >= 0.0 && level > 0.2;
      vec3 centre = nose + vec3(0.0, 0.25, -0.45) * h;
      vec3 jitter = vec3((hash1(to_u32(13.0 * serial + 5.0)) - 0.5) * side, hash1(to_u32(17.0 * serial + 5.0)) - 0.5,
                         0.0) * 0.5;
      float asym = (hash1(to_u32(19.0 * serial + key)) - 0.5) * 0.08;
      vec3 dir = normalize(normalize(w.na.xyz) + 0.8 * normalize(w.a.xyz - centre) + jitter + vec3(asym, asym, 0.0));
      dir.x = side >= 0.0 ? max(dir.x, 0.6) : min(dir.x, -0.6);
      dir.z = min(dir.z, 0.0);
      dir = normalize(dir);
      p.la = w.a.xyz;
      p.lb = p.la + dir * beam.z * h * (0.6 + 0.4 * level) * min(25.0 * ev.x, 1.0);
      p.gain = fires ? smoothstep(0.0, 0.02, ev.x) * exp(-ev.x / max(beam.w, 0.05)) * level * gear_gain : 0.0;
      p.tint = band;
    } else {
      // A face root: the slot's rows, the mirror twin taking the b rows.
      uint base = min(to_u32(roundEven(w.s.w)), 3u) * 7u;
      bool twin = side > 0.5;
      vec4 root = elems.rows[row].lc[base + (twin ? 3u : 0u)];
      vec4 normal = elems.rows[row].lc[base + (twin ? 4u : 1u)];
      vec4 dir = elems.rows[row].lc[base + (twin ? 5u : 2u)];
      float level = elems.rows[row].lc[base + 1u].w, band = elems.rows[row].lc[base + 2u].w;
      float age = elems.rows[row].lc[base + 6u].x;
      bool mirrored = elems.rows[row].lc[base + 3u].w > 0.5;
      bool fires = root.w > 0.5 && beam.x > 0.0 && age >= 0.0 && level > 0.2;  // a twin's root row w: has a twin
      p.la = root.xyz + normal.xyz * hrow.w;
      p.lb = p.la + dir.xyz * beam.z * h * (0.6 + 0.4 * level) * min(25.0 * age, 1.0);
      float envelope = smoothstep(0.0, 0.02, age) * exp(-age / max(beam.w, 0.05));
      p.gain = fires ? envelope * level * beam.x * (mirrored ? 0.8 : 1.0) : 0.0;
      p.tint = band;
      p.n = normal.xyz;
    }
  }
  if (lifted) {
    p.a = wire_lifted(row, p.la, w.na.xyz);
    p.b = wire_lifted(row, p.lb, kind == WK_RAY ? w.na.xyz : w.nb.xyz);
  } else {
    p.a = wire_world(row, p.la);
    p.b = wire_world(row, p.lb);
  }
  return p;
}
