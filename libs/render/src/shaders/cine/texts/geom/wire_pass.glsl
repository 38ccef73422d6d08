// The wire pass: the quads' vertices, drawn before or after the skin, their covered pixels
// and the glow they leave on the skin.

#if defined(vs_wire) || defined(vs_wire_late) || defined(fs_wire) || defined(fs_wire_glow)
#if defined(vs_wire) || defined(vs_wire_late)
#define WIRE_VARYING out
#else
#define WIRE_VARYING in
#endif
layout(location = 0) WIRE_VARYING vec2 w_px;
layout(location = 1) flat WIRE_VARYING vec2 w_hw;
layout(location = 2) WIRE_VARYING vec3 w_loc;
layout(location = 3) WIRE_VARYING vec3 w_normal;
layout(location = 4) WIRE_VARYING vec3 w_world;
layout(location = 5) flat WIRE_VARYING vec2 w_prm;
layout(location = 6) flat WIRE_VARYING vec4 w_fx;
layout(location = 7) WIRE_VARYING float w_geo;
#endif

#if defined(vs_wire) || defined(vs_wire_late)
layout(location = 0) in vec4 in_a;
layout(location = 1) in vec4 in_b;
layout(location = 2) in vec4 in_na;
layout(location = 3) in vec4 in_nb;
layout(location = 4) in vec4 in_s;

void wire_main(bool late) {
  WIn w = WIn(in_a, in_b, in_na, in_nb, in_s);
  uint row = elem_at(in_a.w);
  int kind = to_i32(roundEven(in_b.w));
  WireEnd e = wire_quad(row, kind, wire_vertex(row, w), uint(gl_VertexIndex));
  vec4 clip = e.clip;
  if (late && e.fx.z > 0.0) clip.xy -= frame.jit.xy * clip.w;
  gl_Position = e.fx.z > 0.0 ? gx_clip(elems.rows[row].gx, clip) : clip;
  w_px = e.px;
  w_hw = e.hw;
  w_loc = e.loc;
  w_normal = e.normal;
  w_world = e.world;
  w_prm = vec2(float(row), kind == WK_DOT ? 1.0 : 0.0);
  w_fx = e.fx;
  w_geo = e.geo;
}
#endif

#ifdef vs_wire
void vs_wire() { wire_main(false); }
#endif
#ifdef vs_wire_late
void vs_wire_late() { wire_main(true); }
#endif

#if defined(fs_wire) || defined(fs_wire_glow)
layout(location = 0) out vec4 out_color;

bool wire_pointlike(int kind) { return kind == WK_DOT || kind == WK_SPARK || kind == WK_BURST; }

float wire_cover(float d) { return (1.0 - smoothstep(w_hw.x - 0.5, w_hw.x + 0.5, d)) * w_hw.y; }

float wire_facing() { return abs(dot(normalize(w_normal), normalize(frame.eye.xyz - w_world))); }
#endif

#ifdef fs_wire
void fs_wire() {
  uint row = elem_at(w_prm.x);
  int kind = to_i32(roundEven(w_fx.x));
  if (gx_drop(elems.rows[row].gx, gl_FragCoord.xy)) discard;
  float split = w_fx.w;
  vec3 cover;
  if (wire_pointlike(kind)) {
    cover = vec3(wire_cover(length(w_px)));
  } else if (kind == WK_LASER) {
    cover = vec3(wire_cover(abs(w_px.x) * w_hw.x));
  } else if (split > 0.05) {
    cover = vec3(wire_cover(abs(w_px.x - split)), wire_cover(abs(w_px.x)), wire_cover(abs(w_px.x + split)));
  } else {
    cover = vec3(wire_cover(abs(w_px.x)));
  }
  if (max(cover.r, max(cover.g, cover.b)) <= 0.0) discard;
  if ((kind == WK_BURST || kind == WK_LASER) && cover.g < 0.05) discard;
  bool cage = kind == WK_SEGMENT || kind == WK_DOT;
  if (cage && elems.rows[row].a.y > 0.5 && face_open(row, w_loc)) discard;
  vec3 colour = wire_color(row, kind, w_fx.y, w_fx.z, w_loc, w_geo) * (kind == WK_DOT ? 1.5 : 1.0);
  if (cage) colour *= smoothstep(0.05, 0.3, wire_facing());
  colour *= elems.rows[row].a.z * elems.rows[row].i.w;
  if (kind == WK_LASER) {
    float x = abs(w_px.x);
    float core = 1.0 - smoothstep(0.04, 0.12, x), glow = exp(-5.0 * x * x);
    vec3 hot = mix(colour, vec3(max(colour.r, max(colour.g, colour.b))), 0.75);
    out_color = vec4((2.5 * hot * core + 0.8 * colour * glow) * mix(1.0, 0.4, w_geo), 0.0);
  } else {
    out_color = vec4(colour * cover, 0.0);
  }
}
#endif

#ifdef fs_wire_glow
void fs_wire_glow() {
  uint row = elem_at(w_prm.x);
  int kind = to_i32(roundEven(w_fx.x));
  if (gx_drop(elems.rows[row].gx, gl_FragCoord.xy)) discard;
  if ((kind != WK_SEGMENT && kind != WK_DOT) || elems.rows[row].p.w == 0.0) discard;
  float front = smoothstep(0.0, 0.3, dot(normalize(w_normal), normalize(frame.eye.xyz - w_world)));
  float cover = wire_cover(kind == WK_DOT ? length(w_px) : abs(w_px.x));
  if (cover * front <= 0.0) discard;
  vec3 colour = wire_color(row, kind, w_fx.y, w_fx.z, w_loc, w_geo) * cover * front;
  out_color = vec4(colour * elems.rows[row].a.z * elems.rows[row].i.w, 0.0);
}
#endif
