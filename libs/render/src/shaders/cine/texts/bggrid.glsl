// Background grid: the face grid's lines on a large surface behind the head
// (a curved wall, an inner sphere, a floor and ceiling, or a plane), stepping
// on the face's bars with the face's meter. The surface comes from the
// vertex index: 96 x 48 quads of six vertices, the instance is the grid row.
// Compiled only into the grid's own entries: the software rasteriser builds
// every function a program carries, and the module's other entries run often.
#if defined(vs_bggrid) || defined(fs_bggrid)

const uint BG_SEG_U = 96u;
const uint BG_SEG_V = 48u;

// The head's frame: its centre, radius unit s, the horizontal direction from
// the eye to the head and the right of it.
struct BgFrame {
  vec3 head, fw, right, up;
  float s;
};

BgFrame bg_frame(uint face) {
  mat4 m = elems.rows[face].m;
  BgFrame f;
  f.head = (m * vec4(0.0, elems.rows[face].e.y, 0.0, 1.0)).xyz;
  f.s = max(length(m[0].xyz), 1e-3);
  vec3 d = f.head - frame.eye.xyz;
  d.y = 0.0;
  f.fw = length(d) < 1e-4 ? vec3(0.0, 0.0, -1.0) : normalize(d);
  f.up = vec3(0.0, 1.0, 0.0);
  f.right = normalize(cross(f.fw, f.up));
  return f;
}

// Still between beats, a short eased move on each beat.
float bg_scroll(float flow) {
  float b = frame.jit.w;
  float t = clamp(fract(b) / 0.35, 0.0, 1.0);
  return flow * (floor(b) + t * t * (3.0 - 2.0 * t));
}

// The surface's push along its normal at distance r from the centre: a
// bulge on the kick, and on some bars a ripple ring running out.
float bg_warp(uint row, float r) {
  float amount = elems.rows[row].c.z;
  float beat = frame.jit.w;
  float bulge = frame.au.x * exp(-r * r / 0.06);
  float bar = floor(beat / 4.0);
  uint seed = to_u32(elems.rows[row].d.x);
  float on = hash1(uint(to_i32(bar + 50000.0)) * 13u + seed) < 0.35 ? 1.0 : 0.0;
  float ph = fract(beat / 4.0);
  float d = (r - 1.2 * ph) / 0.08;
  float ripple = on * exp(-d * d) * (1.0 - ph) * (0.5 + 0.5 * frame.au.y);
  return amount * (0.6 * bulge + 0.4 * ripple);
}

// A point of the surface: position, normal, grid coordinate (lines on
// integers), meter coordinate and edge fade.
struct BgPoint {
  vec3 p, normal;
  vec2 g;
  vec3 m;
  float edge;
};

BgPoint bg_point(uint row, BgFrame f, uint column, uint line, vec2 corner) {
  vec4 b = elems.rows[row].b;
  float u = (float(column) + corner.x) / float(BG_SEG_U), v = (float(line) + corner.y) / float(BG_SEG_V);
  float dist = b.x * f.s, scroll = bg_scroll(elems.rows[row].c.y);
  float eye_head = distance(frame.eye.xyz, f.head);
  BgPoint o;
  o.g = vec2(u * b.y, v * b.z);
  o.m = vec3(2.0 * abs(u - 0.5), v - 0.5, 0.0);
  o.edge = smoothstep(0.0, 0.08, u) * smoothstep(1.0, 0.92, u) * smoothstep(0.0, 0.1, v) * smoothstep(1.0, 0.9, v);
  int form = to_i32(roundEven(elems.rows[row].a.z));
  if (form == 1) {
    // A sphere around the scene, never reaching the camera side of the head.
    float radius = max(2.0 * dist, 1.4 * eye_head);
    float theta = (u - 0.5) * TAU, phi = v * PI;
    vec3 dir = f.fw * cos(theta) * sin(phi) + f.right * sin(theta) * sin(phi) + f.up * cos(phi);
    o.p = f.head + dir * radius;
    o.normal = -dir;
    o.g = vec2(2.0 * u * b.y + scroll, v * b.z);
    o.m = vec3(abs(theta) / PI, 0.5 - v, acos(clamp(dot(dir, f.fw), -1.0, 1.0)) / PI);
    o.edge = 1.0;
  } else if (form == 2) {
    // Floor and ceiling receding from the head away from the camera.
    bool floor_half = line < BG_SEG_V / 2u;
    float lv = (float(line % (BG_SEG_V / 2u)) + corner.y) / float(BG_SEG_V / 2u);
    float side = floor_half ? -1.0 : 1.0;
    o.p = f.head + f.right * (u - 0.5) * 3.0 * dist + f.up * side * 0.5 * dist + f.fw * lv * 5.0 * dist;
    o.normal = floor_half ? f.up : -f.up;
    o.g = vec2(u * b.y, 2.0 * lv * b.z - scroll);
    o.m = vec3(2.0 * abs(u - 0.5), side * 0.5 * (1.0 - lv), lv);
    o.edge = smoothstep(0.0, 0.1, u) * smoothstep(1.0, 0.9, u) * smoothstep(1.0, 0.7, lv);
  } else if (form == 3) {
    // A plane behind the head, sized to fill the view at its depth.
    float back = eye_head + dist;
    float half_h = back * frame.cam.z * 1.3, half_w = half_h * frame.cam.w;
    o.p = f.head + f.fw * dist + f.right * (u - 0.5) * 2.0 * half_w + f.up * (v - 0.5) * 2.0 * half_h;
    o.normal = -f.fw;
    o.g = vec2((u - 0.5) * b.y, (v - 0.5) * b.z + scroll);
    o.m.z = 1.6 * length(vec2(u - 0.5, 0.7 * (v - 0.5)));
  } else {
    // The curved wall: a vertical cylinder arc around the head, behind it.
    float a = (u - 0.5) * 2.4;
    vec3 dir = f.fw * cos(a) + f.right * sin(a);
    o.p = f.head + dir * dist + f.up * (v - 0.5) * 1.6 * dist;
    o.normal = -dir;
    o.g = vec2(u * b.y + scroll, v * b.z);
    o.m.z = 1.6 * length(vec2(u - 0.5, 0.6 * (v - 0.5)));
  }
  o.p += o.normal * bg_warp(row, o.m.z) * f.s;
  return o;
}

// The face's meter modes 0 and 1 and the full cage, stepping on the face's
// bars, each step cross-faded in over its first beat. The face's third meter
// is a hard threshold that would flip too much of a wall-sized area per
// frame, so the background never uses it. (visibility, accent), zero below
// the music floor.
vec2 bg_meter(uint row, uint face, vec3 m) {
  vec4 q = elems.rows[face].q;
  bool program = q.x > 0.0;
  float bars = program ? max(q.y, 0.25) : 2.0;
  float every = program ? max(q.z, 1.0) : 4.0;
  float floor_level = elems.rows[row].c.w >= 0.0 ? elems.rows[row].c.w : q.w;
  float t = frame.jit.w / 4.0 / bars;
  float si = floor(t) + 100000.0;
  int mode = trem(si, every) == 1.0 ? 3 : to_i32(floor(hash1(uint(to_i32(si)) * 7u + 5u) * 2.0));
  float sp = si - 1.0;
  int previous = trem(sp, every) == 1.0 ? 3 : to_i32(floor(hash1(uint(to_i32(sp)) * 7u + 5u) * 2.0));
  float x = 0.55 * m.x, y = m.y, g = 1.4 * m.z;
  vec2 now = grid_meter_at(mode, x, y, g, frame.au, frame.au2.x);
  vec2 before = grid_meter_at(previous, x, y, g, frame.au, frame.au2.x);
  vec2 r = mix(before, now, smoothstep(0.0, 0.25 / bars, fract(t)));
  return r * smoothstep(floor_level, floor_level + 0.08, frame.au.z);
}

#if defined(vs_bggrid) || defined(fs_bggrid)
#ifdef vs_bggrid
#define BG_VARYING out
#else
#define BG_VARYING in
#endif
layout(location = 0) BG_VARYING vec3 bg_world;
layout(location = 1) BG_VARYING vec2 bg_g;
layout(location = 2) BG_VARYING vec3 bg_m;
layout(location = 3) BG_VARYING float bg_edge;
layout(location = 4) flat BG_VARYING uint bg_row;
#endif

#ifdef vs_bggrid
const vec2 BG_CORNERS[6] = vec2[6](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, 1.0), vec2(1.0, 0.0),
                                   vec2(1.0, 1.0));

void vs_bggrid() {
  uint row = elem_at(float(gl_InstanceIndex));
  uint face = elem_at(elems.rows[row].a.y);
  uint vi = uint(gl_VertexIndex);
  uint qi = vi / 6u;
  BgPoint o = bg_point(row, bg_frame(face), qi % BG_SEG_U, qi / BG_SEG_U, BG_CORNERS[vi % 6u]);
  gl_Position = frame.vp * vec4(o.p, 1.0);
  bg_world = o.p;
  bg_g = o.g;
  bg_m = o.m;
  bg_edge = o.edge;
  bg_row = row;
}
#endif

#ifdef fs_bggrid
layout(location = 0) out vec4 out_color;

float bg_cover(float d, float hw) { return 1.0 - smoothstep(hw - 0.5, hw + 0.5, d); }

void fs_bggrid() {
  // Derivatives first, while control flow is uniform.
  vec2 fw = max(fwidth(bg_g), vec2(1e-5));
  uint row = bg_row;
  uint face = elem_at(elems.rows[row].a.y);
  BgFrame f = bg_frame(face);
  // Never in front of the face.
  vec3 view = frame.fwd.xyz;
  if (dot(bg_world - frame.eye.xyz, view) < dot(f.head - frame.eye.xyz, view) + 0.6 * f.s) discard;
  vec2 mv = bg_meter(row, face, bg_m);
  float level = mv.x * elems.rows[row].a.w * bg_edge;
  if (level <= 1e-3) discard;
  vec4 h = elems.rows[face].h;
  float share = elems.rows[row].c.x;
  vec2 dl = abs(fract(bg_g + 0.5) - 0.5) / fw;
  // Cells under about 3 pixels fade out instead of shimmering.
  float dense = 1.0 - smoothstep(0.18, 0.35, max(fw.x, fw.y));
  float want = max(h.y, 1.0) * share * 0.5;
  float hw = max(want, 0.6);
  float line = max(bg_cover(dl.x, hw), bg_cover(dl.y, hw)) * min(want / hw, 1.0);
  float dot_r = h.z * share * 0.5;
  float dots = dot_r > 0.0 ? 1.5 * bg_cover(length(dl), max(dot_r, 0.6)) : 0.0;
  float near = min(dl.x, dl.y) / (5.0 * hw + 2.0);
  float glow = 0.12 * exp(-near * near);
  float total = (max(line, dots) + glow) * dense;
  if (total <= 1e-3) discard;
  vec3 grid = (h.x > 0.5 ? elems.rows[face].l.rgb : elems.rows[face].b.rgb) + 0.18;
  vec3 col = grid * (0.8 + 0.2 * frame.au.x);
  // The accent at half the face's share: a full swing over a wall would read as a flash.
  col = mix(col, elems.rows[face].d.rgb * length(col) * 0.75, 0.5 * mv.y);
  out_color = vec4(col * total * level * elems.rows[face].a.z * elems.rows[face].i.w * elems.rows[row].b.w, 0.0);
}
#endif
#endif
