// World pass "tunnel": rings of polygon panels around the flight axis, built
// from the vertex index alone, their panels folded into thin lines of light.

// ---- Flight, shared by the generative worlds ----
// The corner of a quad drawn as the triangles (0,0) (1,0) (0,1) and (0,1) (1,0) (1,1), for vertex i of six.
vec2 world_quad_corner(uint i) {
  const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(0, 1), vec2(0, 1), vec2(1, 0), vec2(1, 1));
  return corners[i % 6u];
}

// +1 when the camera flies along +z, else -1: the worlds always extend in front of it.
float world_dirz() { return frame.fwd.z > 0.0 ? 1.0 : -1.0; }

// Distance flown in flow space: the eye along the axis of flight plus the world's own flow.
float world_along(float flow) { return frame.eye.z * world_dirz() + flow; }

// The pattern of a float slice or ring id, negative ids included.
uint world_id_bits(float id) { return uint(to_i32(id)); }

// ---- Tunnel ----
// Radius of a polygon of n sides (at least 3) with unit corners at angle a.
float tun_poly(float a, float n) {
  float s = TAU / max(n, 3.0);
  float x = a - s * floor(a / s) - 0.5 * s;
  return cos(0.5 * s) / cos(x);
}

struct TunVert {
  vec4 clip;
  vec3 world;
  vec2 uv;  // around the ring, across the panel
  float ahead;
  float assembly;
  uint part;  // 0 band, 1 lip
};

const vec4 WORLD_CULLED = vec4(2.0, 2.0, 2.0, 1.0);

TunVert tun_vertex(uint index, uint row) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b, c = elems.rows[row].c, d = elems.rows[row].d;
  vec4 e = elems.rows[row].e, i = elems.rows[row].i, j = elems.rows[row].j;
  uint around = max(to_u32(a.z), 1u);
  uint cells = around * 6u;
  uint ring = index / (2u * cells);
  uint r = index % (2u * cells);
  uint part = r / cells;
  float column = float((r % cells) / 6u);
  vec2 q = world_quad_corner(r);

  float spacing = a.w;
  float dirz = world_dirz();
  float along = world_along(i.z);
  float id = floor(along / spacing) + float(ring);
  float ad0 = id * spacing - along;
  uint bits = world_id_bits(id);
  uint seed = to_u32(j.y);
  float h1 = hash1(hash2u(bits, seed)), h2 = hash1(hash2u(bits, seed + 17u)), h3 = hash1(hash2u(bits, seed + 31u));

  // Rings with a smaller hash snap in first as the presence rises; out of place a ring is wider, turned, further.
  float lp = smoothstep(0.0, 1.0, clamp(e.z * 1.6 - h1 * 0.6, 0.0, 1.0));
  float out_of_place = 1.0 - lp;
  bool even = (bits & 1u) == 0u;
  float spin = even ? d.z : d.z * (1.0 - 2.0 * d.w);
  float rot = spin + d.x * ad0 / spacing + out_of_place * (h2 - 0.5) * 4.0;

  float angle = (column + q.x) / float(around) * TAU;
  float shape = mix(tun_poly(angle, b.z), tun_poly(angle, b.w), c.x);
  float rad = b.x * (1.0 + (even ? d.y : -d.y)) * (1.0 + out_of_place * 2.5 * h1) * shape;
  float t = part == 0u ? q.y * b.y * spacing : 0.0;
  float radius = part == 0u ? rad : rad * (1.0 - j.z * q.y);

  float ad = ad0 + t + out_of_place * h3 * spacing * 6.0;
  vec3 world = vec3(i.x + cos(angle + rot) * radius, i.y + sin(angle + rot) * radius, frame.eye.z + dirz * ad);
  vec4 clip = frame.vp * vec4(world, 1.0);
  // The held form: rings wholly nearer than the held depth leave the clip volume.
  if (j.w > 0.0 && ad0 + spacing < j.w) clip = WORLD_CULLED;
  return TunVert(clip, world, vec2((column + q.x) / float(around), q.y), ad, lp, part);
}

// The panel as the folds see it: x across one mirrored side, v across the panel, the fold start q.
struct TunPanel {
  float x;
  float v;
  vec2 q;
};

TunPanel tun_panel(uint row, vec2 uv, uint part) {
  vec4 b = elems.rows[row].b, c = elems.rows[row].c, e = elems.rows[row].e;
  float n = c.x > 0.5 ? b.w : b.z;
  float x = abs(fract(uv.x * n) - 0.5) * 2.0;
  float v = part == 0u ? uv.y : 1.0 - 0.5 * uv.y;
  return TunPanel(x, v, (vec2(x, v) - 0.5) * exp(-e.x));
}

// The panel's light. `px`, `pw` and `cw`: the screen footprints of the fold start, of uv.y and of x.
vec3 tun_shade(uint row, TunPanel panel, vec2 uv, float ahead, float assembly, uint part, float px, float pw,
               float cw) {
  vec4 a = elems.rows[row].a, c = elems.rows[row].c, e = elems.rows[row].e, f = elems.rows[row].f;
  vec4 g = elems.rows[row].g, h = elems.rows[row].h, i = elems.rows[row].i, j = elems.rows[row].j;
  vec2 q = panel.q;
  float lw = f.w, sc = 1.0, lines = 0.0, dots = 0.0;
  float cs = cos(c.y), sn = sin(c.y);
  // Lines are measured in each fold's own units, so every level stays thin; deeper levels are dimmer.
  for (int k = 0; k < 6; ++k) {
    if (float(k) >= c.w) break;
    q = abs(q) - vec2(0.42, 0.27);
    q = vec2(cs * q.x - sn * q.y, sn * q.x + cs * q.y) * c.z;
    sc *= c.z;
    float aa = 1.5 * px * sc;
    float lv = 1.0 - 0.18 * float(k);
    lines = max(lines, lv * (1.0 - sstep(lw, lw + aa, min(abs(q.x), abs(q.y)))));
    dots = max(dots, lv * (1.0 - sstep(2.0 * lw, 2.0 * lw + aa, length(q))));
  }
  float rim = part == 0u ? 1.0 - sstep(0.012, 0.012 + 1.5 * pw, min(uv.y, 1.0 - uv.y)) : 0.0;
  float corner = 1.0 - sstep(0.015, 0.015 + 1.5 * cw, 1.0 - panel.x);
  // The line gain is capped so that rings never flash white; panels keep only a faint tint.
  vec3 col = f.rgb * max(lines, 0.7 * max(rim, corner)) * min(j.x, 2.5) + g.rgb * dots * min(g.w, 2.0) +
             h.rgb * 0.12 * min(h.w, 0.1);
  float total = a.y * a.w;
  float ds = clamp(ahead / total, 0.0, 1.0);
  float weight = mix(1.0 - 0.75 * ds, 0.25 + 0.75 * ds, e.y);
  float fade = 1.0 - sstep(i.w * total, total, ahead);
  float near = j.w > 0.0 ? sstep(j.w, j.w + 2.0 * a.w, ahead) : 1.0;
  return col * weight * fade * near * e.w * assembly;
}

#if defined(vs_tunnel) || defined(fs_tunnel)
#ifdef vs_tunnel
#define VARYING out
#else
#define VARYING in
#endif
layout(location = 0) VARYING vec2 v_tun_uv;
layout(location = 1) VARYING float v_tun_ahead;
layout(location = 2) flat VARYING float v_tun_assembly;
layout(location = 3) flat VARYING uint v_tun_part;
layout(location = 4) flat VARYING uint v_tun_row;
#undef VARYING
#endif

#ifdef vs_tunnel
void vs_tunnel() {
  uint row = elem_at(float(gl_InstanceIndex));
  TunVert v = tun_vertex(uint(gl_VertexIndex), row);
  gl_Position = v.clip;
  v_tun_uv = v.uv;
  v_tun_ahead = v.ahead;
  v_tun_assembly = v.assembly;
  v_tun_part = v.part;
  v_tun_row = row;
}
#endif

#ifdef fs_tunnel
layout(location = 0) out vec4 out_color;

void fs_tunnel() {
  TunPanel panel = tun_panel(v_tun_row, v_tun_uv, v_tun_part);
  // The footprints are taken before the fold loop, in uniform control flow.
  float px = max(length(fwidth(panel.q)), 1e-5);
  float pw = max(fwidth(v_tun_uv.y), 1e-5);
  float cw = max(fwidth(panel.x), 1e-5);
  out_color = vec4(tun_shade(v_tun_row, panel, v_tun_uv, v_tun_ahead, v_tun_assembly, v_tun_part, px, pw, cw), 0.0);
}
#endif
