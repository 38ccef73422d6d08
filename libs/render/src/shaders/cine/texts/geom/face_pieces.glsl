// Fractured pieces of a face and their deformers (explode, sweep, shatter), the keep zones
// and the open skin.

const float CELLS = 22.0;  // fracture cells per model unit, mirrored across x = 0

vec3 piece_block(vec3 p) { return floor(vec3(abs(p.x), p.y, p.z) * CELLS); }

// The centre of the block holding p, on p's side of the mirror.
vec3 piece_site(vec3 p) {
  vec3 s = (piece_block(p) + 0.5) / CELLS;
  return vec3(p.x < 0.0 ? -s.x : s.x, s.y, s.z);
}

// The same for both mirror twins, so a face breaks apart symmetrically.
float piece_rand(vec3 site, float k) { return hash3f(piece_block(site) + vec3(13.0 * k, 7.0 * k + 1.0, 5.0)); }

// Rotation by `angle` about the unit `axis` (Rodrigues).
mat3 axis_rot(vec3 axis, float angle) {
  float c = cos(angle), s = sin(angle);
  vec3 a = axis;
  mat3 k = mat3(0.0, a.z, -a.y, -a.z, 0.0, a.x, a.y, -a.x, 0.0);
  return mat3(1.0) + s * k + (1.0 - c) * (k * k);
}

bool deformers_on(uint row) { return elems.rows[row].a.y > 0.5 && elems.rows[row].t.w > 0.0; }

// The fractured share of the explode: 0 at rest, 1 once every piece is fully out.
float explode_fly(uint row) {
  return clamp(abs(elems.rows[row].dv.x) / max(elems.rows[row].dt.y, 0.001), 0.0, 1.0);
}

// The sweep band's weight at height y for a band width of b head heights.
float sweep_weight(uint row, float y, float b) {
  vec4 dx = elems.rows[row].dx;
  if (dx.z <= 0.0 || dx.x < 0.0) return 0.0;
  float h = elems.rows[row].t.w, nose_y = elems.rows[row].u.y;
  float u = clamp(dx.x, 0.0, 1.0);
  float top = nose_y + 0.65 * h, bottom = nose_y - 0.75 * h;
  float centre = dx.y < 0.0 ? mix(top, bottom, u) : mix(bottom, top, u);
  float x = (y - centre) / max(b * h, 1e-5);
  return exp(-x * x) * sin(PI * u) * dx.z;
}

// The piece a point belongs to: the fracture record's when it has one, else
// the block of the point itself. w: the piece kind (0 = none).
vec4 piece_of(vec3 p, vec4 piece) { return piece.w > 0.5 ? piece : vec4(piece_site(p), 0.0); }

// Spin axis of a piece; left sites turn as the mirror image of their twin.
vec3 piece_axis(vec3 site, bool mirrored) {
  vec3 axis = normalize(vec3(piece_rand(site, 8.0), piece_rand(site, 9.0), piece_rand(site, 10.0)) - 0.5 +
                        vec3(0.0, 0.001, 0.0));
  return mirrored && site.x < 0.0 ? vec3(axis.x, -axis.y, -axis.z) : axis;
}

// A deformed point with its piece's rotation, which `rig_dir` applies to the normal.
struct Deformed {
  vec3 pos;
  mat3 rot;
  bool turned;
  float keep;  // the skin's shatter keep of the piece
};

float shatter_keep_at(uint row, vec3 site) {
  float k = 1.1 - 1.1 * clamp(elems.rows[row].dw.z, 0.0, 1.0);
  return 1.0 - smoothstep(k - 0.1, k, piece_rand(site, 4.0));
}

// The deformers of a fractured head. `n`: the surface normal, or zero when
// unknown; `wire`: the cage keeps its shape when the skin shatters.
Deformed deform_pos(uint row, vec3 p, vec3 n, vec4 piece, bool wire) {
  Deformed r = Deformed(p, mat3(1.0), false, 1.0);
  if (!deformers_on(row)) return r;
  vec4 dv = elems.rows[row].dv, dw = elems.rows[row].dw, dz = elems.rows[row].dz, dt = elems.rows[row].dt;
  float h = elems.rows[row].t.w;
  vec3 nose = elems.rows[row].u.xyz;
  vec3 site = piece_of(p, piece).xyz;
  vec3 c = vec3(nose.xy, nose.z - 0.5 * h);
  vec3 dir = normalize(site - c + vec3(0.0, 0.0, 0.0001));
  float r1 = piece_rand(site, 1.0), r2 = piece_rand(site, 2.0), r3 = piece_rand(site, 3.0);
  float brk = sweep_weight(row, site.y, elems.rows[row].dx.w) * dz.x * (0.5 + r1);
  float out_amount = dv.x + 0.35 * brk;
  float ext = (dv.z + 0.08 * brk) * (0.15 + 0.85 * r3);
  float step = floor(frame.jit.w);
  float jump = piece_rand(site + vec3(step, 1.0, 0.0), 7.0) > 0.7 ? (piece_rand(site + vec3(step, 0.0, 0.0), 6.0) - 0.5) * 0.08
                                                                    : 0.0;
  float fly = explode_fly(row);
  float wave = fly > 0.0 ? smoothstep(0.0, 1.0, clamp((fly - 0.6 * piece_rand(site, 11.0)) / 0.4, 0.0, 1.0)) / max(fly, 0.001)
                         : 1.0;
  float travel = (out_amount * wave * (0.3 + 0.9 * r1) + dw.w * jump) * h;
  vec3 axis = piece_axis(site, true);
  mat3 rot = axis_rot(axis, dv.y * PI * (2.0 * r2 - 1.0) * clamp(abs(out_amount) / 0.6, 0.0, 1.0));
  r.keep = shatter_keep_at(row, site);
  vec3 q = site + rot * (p - site) * (wire ? 1.0 : r.keep);
  float xy = dt.y > 0.0 ? clamp(dt.x, 0.0, 1.0) : 1.0;
  vec3 tv = dir * travel;
  vec3 moved = vec3(tv.xy * xy, tv.z);
  q += moved;
  if (piece.w <= 2.5) q += dir * ext * h;
  float mo = clamp(dz.z, 0.0, 1.0);
  if (mo > 0.0) {
    // The construct: eight seeded groups fly out and back with a small overshoot.
    float g = floor(piece_rand(site, 12.0) * 8.0) / 8.0;
    float a = 1.0 - clamp((mo - 0.7 * g) / 0.3, 0.0, 1.0);
    float x = a - 1.0;
    float eb = 1.0 + 2.3613 * x * x * x + 1.3613 * x * x;
    vec3 jr = vec3(piece_rand(site, 13.0), piece_rand(site, 14.0), piece_rand(site, 15.0)) - 0.5;
    if (site.x < 0.0) jr.x = -jr.x;
    vec3 od = normalize(vec3(dir.xy + 0.8 * jr.xy, -0.6 - 0.4 * r3));
    float distance_out = (1.0 - eb) * (0.6 + 0.8 * r1) * h;
    mat3 spin = axis_rot(axis, dz.w * 4.7 * (1.0 - eb) * (0.5 + r2));
    vec3 pc = site + moved;
    q = pc + spin * (q - pc) * smoothstep(0.0, 0.3, a) + vec3(od.xy * xy, od.z) * distance_out;
    rot = spin * rot;
  }
  vec3 sn = dot(n, n) > 0.0 ? n : normalize(p - c + vec3(0.0, 0.0, 0.0001));
  q += sn * dv.w * h;
  if (dw.y > 0.0) {
    float kick = clamp(frame.au.x, 0.0, 1.0);
    float ring = (1.0 - kick) * 0.9 * h;
    float x = (distance(p, nose) - ring) / (0.07 * h);
    q += sn * dw.y * h * sqrt(kick) * exp(-x * x);
  }
  if (dw.x != 0.0) {
    float a = dw.x * PI * (p.y - c.y) / h;
    vec3 d = q - c;
    q = c + vec3(d.x * cos(a) + d.z * sin(a), d.y, -d.x * sin(a) + d.z * cos(a));
  }
  r.turned = true;
  if (rig_on(row)) {
    // The head deforms and the shoulders hold.
    float hw = rig_weight(row, site);
    r.rot = mat3(mix(vec3(1, 0, 0), rot[0], hw), mix(vec3(0, 1, 0), rot[1], hw), mix(vec3(0, 0, 1), rot[2], hw));
    r.pos = mix(p, q, hw);
  } else {
    r.rot = rot;
    r.pos = q;
  }
  return r;
}

// A normal through the piece's turn and then the head rig at the deformed point.
vec3 rig_dir(uint row, Deformed d, vec3 n) {
  vec3 m = d.turned ? d.rot * n : n;
  return rig_on(row) ? rig_rot(row, rig_weight(row, d.pos)) * m : m;
}

// How far the piece holding p has moved; the eyes and the cage ride on it.
vec3 piece_offset(uint row, vec3 p) {
  if (!deformers_on(row)) return vec3(0.0);
  return deform_pos(row, p, vec3(0.0), vec4(0.0), true).pos - p;
}

float shatter_keep(uint row, vec3 p) { return deformers_on(row) ? shatter_keep_at(row, piece_site(p)) : 1.0; }

// Eyeballs hide while pieces fly or shatter.
bool eyes_hidden(uint row) {
  return deformers_on(row) && (abs(elems.rows[row].dv.x) > 0.06 || elems.rows[row].dw.z > 0.05);
}

// Whether model point p lies in one of the selected keep zones (bits: 1 eyes, 2 mouth, 4 nose).
bool in_keep_zone(uint row, vec3 p) {
  uint bits = to_u32(roundEven(elems.rows[row].dk.x));
  float h = elems.rows[row].t.w;
  if (bits == 0u || h <= 0.0) return false;
  vec3 d = (p - elems.rows[row].u.xyz) / h;
  float x = abs(d.x);
  if (d.z < -0.42) return false;
  bool eyes = x > 0.04 && x < 0.32 && d.y > 0.06 && d.y < 0.3;
  bool mouth = x < 0.2 && d.y > -0.38 && d.y < -0.06;
  bool nose = x < 0.1 && d.y > -0.08 && d.y < 0.2;
  return ((bits & 1u) != 0u && eyes) || ((bits & 2u) != 0u && mouth) || ((bits & 4u) != 0u && nose);
}

// The open skin: holes by blocks and slices, and the frequency glitch while
// the face effects program runs. Shared by the skin, eyeballs, wire and inner light.
bool face_open(uint row, vec3 p) {
  if (in_keep_zone(row, p)) return false;
  vec4 dh = elems.rows[row].dh, dk = elems.rows[row].dk;
  float cells = max(dk.y, 1.0);
  float cap = clamp(dh.x, 0.0, 1.0);
  float step = floor(frame.jit.w);
  vec3 b = floor(vec3(abs(p.x), p.y, p.z) * cells);
  float sweep_keep = 1.0 - dh.w * sweep_weight(row, p.y, 0.2) * (1.0 - clamp(elems.rows[row].dz.y, 0.0, 1.0));
  float keep = max(min(dk.z, sweep_keep), 1.0 - cap);
  if (keep < 0.999) {
    if (hash3f(b) + 0.08 * (hash3f(b + vec3(17.0 * step, 3.0, 0.0)) - 0.5) > keep) return true;
    uint s = to_u32(floor(60.0 * p.y) + 500.0);
    if (hash1(31u * s) > 0.5 + 0.5 * keep && hash1(31u * s + to_u32(step)) > 0.5) return true;
  }
  if (elems.rows[row].q.x > 0.0) {
    float kick = frame.au.x, high = frame.au.w;
    float e8 = floor(2.0 * frame.jit.w);
    if (hash3f(b + vec3(13.0 * e8, 7.0, 2.0)) < min(dh.y * kick * kick, cap)) return true;
    uint s = to_u32(floor(80.0 * p.y) + 900.0);
    if (hash1(53u * s + to_u32(floor(4.0 * frame.jit.w))) < min(dh.z * high * high, cap)) return true;
  }
  return false;
}
