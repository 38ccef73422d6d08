// The colour of a wire vertex.

vec3 wire_color(uint row, int kind, float tint, float gain, vec3 loc, float dist) {
  vec3 accent = elems.rows[row].d.rgb;
  vec3 g = wire_palette(row, loc);
  float beat = wire_beat(), phi = fract(beat);
  float h = wire_h(row);
  vec3 nose = wire_nose(row);
  if (kind == WK_RAY) return 1.4 * g * gain;
  if (kind == WK_LASER) return elems.rows[row].w[12u + min(to_u32(roundEven(tint)), 2u)].rgb * gain;
  if (kind == WK_RING) return (tint < 0.5 ? 1.1 * g : 1.1 * accent) * gain;
  if (kind == WK_SPARK) return mix(g, accent, 0.4) * 1.6 * gain;
  if (kind == WK_BURST) return mix(g, accent, tint) * 1.3 * gain;
  float centre = elems.rows[row].e.y;
  float body = mix(0.3, 1.0, smoothstep(centre - 0.75, centre - 0.35, loc.y));
  float yb = centre + 0.42 - frame.au2.w;
  float band = exp(-pow((loc.y - yb) / 0.07, 2.0));
  float light = 0.45 + 0.55 * exp(-pow((loc.y - yb) / 0.2, 2.0));
  float rd = length(vec2(loc.x - nose.x, loc.y - centre));
  float ring = loc.z >= nose.z - 0.5 * h ? exp(-pow((rd - 0.9 * (1.0 - phi)) / 0.05, 2.0)) * (1.0 - phi) : 0.0;
  vec3 colour = g * (light * (0.8 + 0.2 * frame.au.x) + 0.8 * ring) + 0.8 * g * band;
  vec4 o = elems.rows[row].o, pr = elems.rows[row].p;
  float pulse = (dist - 4.0 * (1.0 - phi) * o.y) / max(o.z, 0.0001);
  colour += 1.1 * g * o.x * exp(-pulse * pulse) * (1.0 - phi);
  float walk = trem(floor(beat / max(pr.x, 1e-3)), 3.0);
  const float walked[3] = float[3](REGION_EYES, REGION_LIPS, REGION_NECK);
  if (tint == walked[to_u32(walk)]) colour += 0.8 * g * o.w * (0.6 + 0.4 * exp(-4.0 * phi));
  if (tint == region_cycle(floor(beat / max(pr.z, 1e-3)))) {
    colour = mix(colour, accent * (1.2 + 0.8 * exp(-3.0 * phi)) * length(colour) * 0.6, min(pr.y, 1.0));
  }
  vec2 grid = grid_program(row, loc, dist, beat, frame.au, frame.au2.x);
  vec3 capped = red_capped(accent, red_share(g) + RED_SHARE_ADD);
  colour = mix(colour, capped * length(colour) * 0.75, grid.y) * grid.x;
  return colour * body * gain;
}
