// The runway kit's materials: strips, grid, stone and rim glow.

float runway_segment(uint row, vec2 uv) { return floor(clamp(uv.y, 0.0, 0.999) * elems.rows[row].r.w); }
uint piece_seed_bits(uint row) { return to_u32(floor(1000.0 * elems.rows[row].s.y)); }

// The light level of the strips along uv.x, one segment per uv.y band.
float runway_strip(uint row, vec2 uv) {
  vec4 r = elems.rows[row].r, s = elems.rows[row].s, dk = elems.rows[row].dk;
  float beat = frame.jit.w, bar = beat / 4.0, kick = frame.au.x;
  float seg = runway_segment(row, uv);
  uint seed = piece_seed_bits(row);
  float sh = hash1(to_u32(977.0 * seg) + seed + 13u);
  int pattern = to_i32(roundEven(r.x));
  float level = 1.0;
  if (pattern == 2) {
    float x = fract(6.0 * uv.x - bar * r.y + sh);
    level = smoothstep(0.0, 0.04, x) * (1.0 - smoothstep(r.z, r.z + 0.04, x));
  } else if (pattern == 3) {
    float d = fract(fract(bar * r.y + sh) - uv.x);
    float c = clamp(1.0 - d / max(r.z, 1e-5), 0.0, 1.0);
    level = 0.08 + c * c;
  } else if (pattern == 4) {
    level = 0.4 + 0.6 * exp(-3.0 * fract(beat));
  } else if (pattern == 5) {
    float step = floor(beat * (dk.z > 0.2 ? 2.0 : 1.0));
    level = hash1(to_u32(131.0 * seg) + 7919u * to_u32(step) + seed) < max(r.z, 0.25) ? 1.0 : 0.06;
  }
  level *= mix(1.0, 0.45 + 1.1 * kick, s.x);
  level += dk.x * 1.5 * (1.0 - smoothstep(0.0, 0.07, abs(fract(uv.x - 1.6 * fract(beat) + sh) - 0.5)));
  uint cell = to_u32(floor(48.0 * clamp(uv.x, 0.0, 1.0)));
  uint tick = to_u32(floor(18.0 * frame.eye.w));
  if (hash1(613u * cell + to_u32(37.0 * seg) + 2971u * tick + seed) < 0.12 * dk.y) level += 1.4 * dk.y;
  return sh < s.z ? 0.0 : level;
}

// The grid meter over a kit part, with a sweep rising once a bar.
vec3 runway_grid(uint row, vec3 loc, vec3 world) {
  vec4 dt = elems.rows[row].dt, dy = elems.rows[row].dy;
  if (dt.w < 0.5 || dt.x <= 0.0) return vec3(0.0);
  vec3 g = smoothstep(0.5 - dt.z, 0.5, abs(fract(loc * dy.w) - 0.5));
  float grid_line = max(g.x, max(g.y, g.z));
  float top = dt.y;
  float meter = 1.0 - smoothstep(top - 0.4, top, world.y);
  float sweep = exp(-2.0 * abs(world.y - fract(frame.jit.w / 4.0) * (top + 2.0)));
  return dy.rgb * dt.x * grid_line * (0.6 + 0.4 * max(meter, sweep));
}

// The strip colour turned about the grey axis per segment, keeping its luminance.
vec3 runway_prism(uint row, vec3 colour, vec2 uv) {
  float amount = clamp(elems.rows[row].dk.w, 0.0, 1.0);
  if (amount <= 0.0) return colour;
  float base = hash1(to_u32(409.0 * runway_segment(row, uv)) + piece_seed_bits(row)) + 0.6 * uv.x + frame.jit.w / 16.0;
  vec3 turned;
  for (int i = 0; i < 3; ++i) turned[i] = max(grey_turn(colour, (base + 0.04 * float(i)) * TAU * amount)[i], 0.0);
  return turned * lum(colour) / max(lum(turned), 1e-6);
}

// The stone of a kit plate: grooves on the model's own x and y, so they
// ride with a moving piece, and wear. Returns the tilted normal in `n`.
struct RunwayStone {
  vec3 n, base;
  float roughness;
};

RunwayStone runway_stone(uint row, vec3 n, vec3 loc, vec2 uv) {
  vec4 j = elems.rows[row].j, k = elems.rows[row].k;
  float radius = elems.rows[row].s.w, wear = elems.rows[row].t.x;
  float cavity = 1.0;
  if (k.y > 0.0) {
    vec2 q = loc.xy * radius / k.y;
    vec2 f = fract(q) - 0.5;
    vec2 g = smoothstep(0.46, 0.5, abs(f));
    cavity = 1.0 - 0.75 * max(g.x, g.y);
    vec3 t = normalize(cross(n, vec3(0.0, 1.0, 0.001)));
    vec3 b = cross(n, t);
    n = normalize(n + k.z * 0.5 * (t * g.x * sign(f.x) + b * g.y * sign(f.y)));
  }
  vec3 base = j.rgb * cavity;
  float rough = clamp(j.w + 0.4 * (1.0 - cavity), 0.04, 1.0);
  if (wear > 0.0) {
    vec3 m = loc * radius;
    float big = 0.5 + 0.5 * noise3(0.35 * m);
    float fine = 0.5 + 0.5 * noise3(2.7 * m + 7.0);
    float bevel = clamp(uv.x, 0.0, 1.0) * smoothstep(0.35, 0.75, fine);
    float grime = clamp(uv.y, 0.0, 1.0);
    base *= mix(1.0, 0.7 + 0.6 * big, wear) * (1.0 - 0.55 * grime * wear);
    base = mix(base, 2.6 * base + vec3(0.012, 0.014, 0.02), bevel * wear);
    rough = clamp(rough + wear * (0.25 * (big - 0.5) + 0.3 * bevel + 0.2 * grime), 0.04, 1.0);
  }
  return RunwayStone(n, base, rough);
}

// The lit stone with the grid and the strips, or the rim glow of `l.w` above 1.
vec3 runway_light(uint row, vec3 lit, vec3 world, vec3 n, vec3 v, vec3 loc, vec2 uv) {
  vec4 l = elems.rows[row].l;
  lit += runway_grid(row, loc, world);
  if (l.w > 1.0) return lit + l.rgb * (l.w - 1.0) * pow(1.0 - abs(dot(n, v)), 3.0);
  return lit + runway_prism(row, l.rgb, uv) * runway_strip(row, uv);
}

vec3 runway_mat(uint row, vec3 world, vec3 n, vec3 v, vec3 loc, vec2 uv) {
  RunwayStone stone = runway_stone(row, n, loc, uv);
  vec3 lit = shade(world, stone.n, stone.base, elems.rows[row].k.x, stone.roughness);
  return runway_light(row, lit, world, stone.n, v, loc, uv);
}
