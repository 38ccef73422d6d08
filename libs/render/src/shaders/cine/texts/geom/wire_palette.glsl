// The wire's palette: colours by cell on the beat, their red held down. The runway kit turns
// its strips with `grey_turn` too.

vec3 grey_turn(vec3 c, float angle) {
  vec3 k = vec3(0.57735027);
  return c * cos(angle) + cross(k, c) * sin(angle) + k * dot(k, c) * (1.0 - cos(angle));
}

float red_share(vec3 c) { return c.r <= 0.0 ? 0.0 : (c.r - max(c.g, c.b)) / c.r; }

// Desaturates c toward its luminance, just enough to bring its red share to `cap`.
vec3 red_capped(vec3 c, float cap) {
  if (red_share(c) <= cap) return c;
  vec3 grey = vec3(lum(c));
  float lo = 0.0, hi = 1.0;
  for (int i = 0; i < 12; ++i) {
    float mid = 0.5 * (lo + hi);
    if (red_share(mix(c, grey, mid)) > cap) lo = mid; else hi = mid;
  }
  return mix(c, grey, hi);
}

vec3 palette_slot(uint row, uint i) {
  vec3 wire = elems.rows[row].l.rgb, accent = elems.rows[row].d.rgb;
  vec3 bass = elems.rows[row].w[12].rgb, mid = elems.rows[row].w[13].rgb;
  vec3 c = wire;
  if (i == 1u) c = accent;
  else if (i == 2u) c = grey_turn(wire, 0.6);
  else if (i == 3u) c = grey_turn(accent, -0.6);
  else if (i == 4u) c = bass.r + bass.g + bass.b <= 0.02 ? accent : bass;
  else if (i == 5u) c = mid.r + mid.g + mid.b <= 0.02 ? grey_turn(wire, -0.6) : mid;
  c = max(c - 0.6 * min(c.r, min(c.g, c.b)), 0.0);
  c *= 0.85 / max(max(c.r, max(c.g, c.b)), 1e-4);
  return red_capped(c, red_share(wire) + RED_SHARE_ADD);
}

vec3 wire_palette(uint row, vec3 loc) {
  vec3 nose = wire_nose(row);
  uint cell = grid_cell(vec2(loc.x - nose.x, loc.y - nose.y) / wire_h(row), 0.3);
  float bar = wire_beat() / 4.0 - hash1(cell ^ 0x77u);
  float k = floor(bar);
  uint now = to_u32(floor(hash1(hash2u(cell, uint(to_i32(k)))) * 5.999));
  uint before = to_u32(floor(hash1(hash2u(cell, uint(to_i32(k - 1.0)))) * 5.999));
  return mix(palette_slot(row, before), palette_slot(row, now), smoothstep(0.0, 0.125, fract(bar)));
}
