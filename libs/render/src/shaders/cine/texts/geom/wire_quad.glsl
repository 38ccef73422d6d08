// The screen quad of a wire vertex.

// The clip point of a wire vertex and its pixel coordinates across the quad.
WireEnd wire_quad(uint row, int kind, WirePrim p, uint vi) {
  const uint corners[6] = uint[6](0u, 1u, 2u, 2u, 1u, 3u);
  uint c = corners[vi % 6u];
  float across = (c & 1u) == 0u ? -1.0 : 1.0;
  bool at_b = c >= 2u;
  vec2 half_res = 0.5 * frame.res.xy;
  vec4 ca = frame.vp * vec4(p.a, 1.0), cb = frame.vp * vec4(p.b, 1.0);
  vec2 sa = ca.xy / ca.w * half_res, sb = cb.xy / cb.w * half_res;
  float len = length(sb - sa);
  vec2 dir = len < 0.001 ? vec2(1.0, 0.0) : (sb - sa) / len;
  vec2 perp = vec2(-dir.y, dir.x);
  float requested = 0.5 * p.width, hw = max(requested, 0.6);
  float amount = elems.rows[row].s.w * frame.au2.y;
  float split = 1.5 * amount;
  float extent = hw + 1.0 + split;
  WireEnd o;
  vec4 clip = at_b ? cb : ca;
  vec2 screen = at_b ? sb : sa;
  if (kind == WK_DOT || kind == WK_SPARK || kind == WK_BURST) {
    vec2 corner = vec2(across, at_b ? 1.0 : -1.0);
    clip = ca;
    screen = sa + corner * extent;
    o.px = corner * extent;
  } else if (kind == WK_LASER) {
    float narrow = at_b ? 0.35 : 1.0;
    screen += perp * across * extent * narrow;
    o.px = vec2(across, 0.0);
  } else {
    screen += perp * across * extent + dir * (at_b ? 0.5 : -0.5);
    o.px = vec2(across * extent, 0.0);
  }
  if (amount > 0.01 && kind <= WK_RAY) {
    float y = screen.y + half_res.y;
    float tick = floor(20.0 * frame.eye.w), slice = floor(y / 18.0);
    float g = min(amount, 1.0);
    if (hash1(to_u32(131.0 * slice + tick)) < 0.22 * g) screen.x += (hash1(to_u32(977.0 * slice + tick + 5.0)) - 0.5) * 36.0;
    float tear = fract(0.37 * frame.eye.w) * frame.res.y;
    if (abs(y - tear) <= 10.0) screen.x += 48.0 * g;
  }
  o.clip = vec4(screen / half_res * clip.w, clip.zw);
  o.hw = vec2(hw, min(requested / hw, 1.0));
  o.loc = at_b ? p.lb : p.la;
  o.world = at_b ? p.b : p.a;
  o.normal = normalize(mat3(elems.rows[row].m) * p.n);
  o.fx = vec4(float(kind), p.tint, p.gain, split);
  o.geo = kind == WK_LASER ? (at_b ? 1.0 : 0.0) : (at_b ? p.geo_b : p.geo_a);
  if (p.gain <= 0.0) o.clip = vec4(0.0, 0.0, -2.0, 1.0);
  return o;
}
