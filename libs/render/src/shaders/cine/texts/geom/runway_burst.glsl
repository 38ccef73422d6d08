// The runway kit's burst, a deformer of its pieces; its materials follow the model materials.

// A runway kit row: the kit marks itself in l.w and has no face look.
bool runway_kit(uint row) { return elems.rows[row].l.w >= 0.5 && elems.rows[row].a.y <= 0.5; }

// The runway kit's burst: plates break out in eight groups, pulse on the beat
// and ride a band sweeping up every two beats. The rotation turns the normal too.
Deformed runway_break(uint row, vec3 p, vec4 piece) {
  Deformed r = Deformed(p, mat3(1.0), false, 1.0);
  vec4 dh = elems.rows[row].dh;
  float amt = clamp(dh.x, 0.0, 1.0);
  if (amt <= 0.0 || piece.w <= 0.5 || !runway_kit(row)) return r;
  vec3 site = piece.xyz;
  float g = floor(piece_rand(site, 12.0) * 8.0) / 8.0;
  float go = smoothstep(0.0, 1.0, clamp((amt - 0.6 * g) / 0.4, 0.0, 1.0));
  float beat = frame.jit.w;
  float pulse = exp(-4.0 * fract(beat));
  float band = fract(beat / 2.0) * 2.4 - 1.2;
  float sweep = exp(-6.0 * abs(site.y - band)) * dh.w;
  float out_amount = go * (0.35 + 0.45 * pulse + sweep) * (0.4 + 0.8 * piece_rand(site, 1.0)) * dh.y;
  r.rot = axis_rot(piece_axis(site, false), dh.z * PI * (2.0 * piece_rand(site, 2.0) - 1.0) * go);
  r.turned = true;
  r.pos = site + r.rot * (p - site) + normalize(site + vec3(0.0, 0.0, 0.0001)) * out_amount;
  return r;
}
