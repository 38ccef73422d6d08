// World pass "march": one full-screen triangle whose fragments march a cube of
// rounded blocks around a hollow core, the core's light showing through the
// seams, and write their own depth. Everything here is emitted light.

float mar_max3(vec3 v) { return max(v.x, max(v.y, v.z)); }

// Rotation about axis 0 (x), 1 (y) or 2 (z).
vec3 mar_turn(vec3 p, int axis, float a) {
  float c = cos(a), s = sin(a);
  if (axis == 0) return vec3(p.x, c * p.y - s * p.z, s * p.y + c * p.z);
  if (axis == 1) return vec3(c * p.x + s * p.z, p.y, -s * p.x + c * p.z);
  return vec3(c * p.x - s * p.y, s * p.x + c * p.y, p.z);
}

// Direction code axis * 2 + (1 when positive) as a unit vector, and the largest axis of a vector.
vec3 mar_dir(uint code) {
  vec3 v = vec3(0.0);
  v[min(code / 2u, 2u)] = (code & 1u) == 1u ? 1.0 : -1.0;
  return v;
}

int mar_axis(vec3 v) {
  vec3 a = abs(v);
  if (a.y > a.x && a.y >= a.z) return 1;
  if (a.z > a.x && a.z > a.y) return 2;
  return 0;
}

// Vector v of the motion row: the matrix's four columns, then a to l.
vec4 mar_motion_vec(uint row, uint v) {
  switch (v) {
    case 0u: return elems.rows[row].m[0];
    case 1u: return elems.rows[row].m[1];
    case 2u: return elems.rows[row].m[2];
    case 3u: return elems.rows[row].m[3];
    case 4u: return elems.rows[row].a;
    case 5u: return elems.rows[row].b;
    case 6u: return elems.rows[row].c;
    case 7u: return elems.rows[row].d;
    case 8u: return elems.rows[row].e;
    case 9u: return elems.rows[row].f;
    case 10u: return elems.rows[row].g;
    case 11u: return elems.rows[row].h;
    case 12u: return elems.rows[row].i;
    case 13u: return elems.rows[row].j;
    case 14u: return elems.rows[row].k;
    default: return elems.rows[row].l;
  }
}

// The slot code of block slot i; the row holds 64, so later slots read code 0.
uint mar_code(uint motion, uint slot) {
  if (slot >= 64u) return 0u;
  return to_u32(floor(max(mar_motion_vec(motion, slot / 4u)[slot % 4u], 0.0) + 0.5));
}

struct MarCfg {
  int n;
  float pitch0;  // block pitch
  float pitch;   // with the expansion
  float bh;      // block half size
  float radius;  // block corner radius
  float margin;
  bool turn;
  int axis;
  float lo, hi, angle;
};

MarCfg mar_cfg(uint row, uint motion) {
  vec4 a = elems.rows[row].a, c = elems.rows[row].c, d = elems.rows[row].d, k = elems.rows[row].k;
  vec4 layer = elems.rows[motion].n;
  int n = clamp(to_i32(floor(k.w)), 1, 8);
  float fn = float(n);
  float pitch0 = max(a.w, 0.001);
  float pitch = pitch0 * (1.0 + max(d.x, 0.0));
  float bh = 0.5 * pitch0 * (1.0 - clamp(c.x, 0.0, 0.9));
  float margin = max(0.5 * pitch - bh, 0.004 * pitch0);
  // A turn of an outer layer reaches past the cube on that side.
  float lo = layer.y < 0.5 ? -1.0e6 : (layer.y - 0.5 * fn) * pitch;
  float hi = layer.z > fn - 1.5 ? 1.0e6 : (layer.z + 1.0 - 0.5 * fn) * pitch;
  return MarCfg(n, pitch0, pitch, bh, clamp(c.y, 0.0, 0.49) * 2.0 * bh, margin, layer.x > -0.5,
                to_i32(floor(clamp(layer.x, 0.0, 2.0) + 0.5)), lo, hi, layer.w);
}

struct MarHit {
  float d;
  float step;  // safe step: never past a neighbour's block
  vec3 q;      // block-local point
  ivec3 cell;
  vec3 p;      // cube-frame point, turned back with its layer
  bool turning;
  float mid;   // distance to the nearest seam middle plane
};

MarHit mar_map(MarCfg g, vec3 p) {
  float limit = 1.0e9;
  bool turning = false;
  if (g.turn) {
    float x = p[g.axis];
    if (x > g.lo && x < g.hi) {
      p = mar_turn(p, g.axis, -g.angle);
      turning = true;
      limit = min(x - g.lo, g.hi - x) + g.margin;
    }
  }
  float fn = float(g.n);
  vec3 id = clamp(floor(p / g.pitch + 0.5 * fn), 0.0, fn - 1.0);
  vec3 q = p - (id - 0.5 * (fn - 1.0)) * g.pitch;
  vec3 w = abs(q) - (g.bh - g.radius);
  float d = length(max(w, 0.0)) + min(mar_max3(w), 0.0) - g.radius;
  // Inner cells hold no block, so the core's light shows through the seams.
  if (all(greaterThan(id, vec3(0.5))) && all(lessThan(id, vec3(fn - 1.5)))) d = 1.0e9;
  vec3 wall = 0.5 * g.pitch - abs(q);
  float to_wall = 1.0e9;
  for (int k = 0; k < 3; ++k) {
    if (wall[k] >= 0.0) to_wall = min(to_wall, wall[k]);
  }
  vec3 aw = abs(wall);
  return MarHit(d, min(d, min(to_wall + g.margin, limit)), q, ivec3(id), p, turning, min(aw.x, min(aw.y, aw.z)));
}

// 1 on a seam's middle plane, 0 a margin away from it.
float mar_mid(MarCfg g, vec3 p) { return 1.0 - clamp(mar_map(g, p).mid / g.margin, 0.0, 1.0); }

float mar_box(vec3 p, float b, float r) {
  vec3 w = abs(p) - (b - r);
  return length(max(w, 0.0)) + min(mar_max3(w), 0.0) - r;
}

// The rounded box of the skin; with a turn, part 0 without the turning slab and part 1 the slab turned.
float mar_hull(MarCfg g, vec3 p, int part, float skin) {
  if (!g.turn) return mar_box(p, skin, g.radius);
  float slab = max(g.lo - p[g.axis], p[g.axis] - g.hi);
  if (part == 0) return max(mar_box(p, skin, g.radius), -slab);
  return max(mar_box(mar_turn(p, g.axis, -g.angle), skin, g.radius), slab);
}

// The ray's nearest approach to a hull part: (ray distance, hull distance), by a 12-step ternary search.
vec2 mar_near(MarCfg g, vec3 ro, vec3 rd, int part, float skin) {
  float bq = dot(ro, rd);
  float t0 = max(-bq - 1.8 * skin, 0.0), t1 = max(-bq + 1.8 * skin, 0.0);
  for (int k = 0; k < 12; ++k) {
    float a = mix(t0, t1, 1.0 / 3.0), b = mix(t0, t1, 2.0 / 3.0);
    if (mar_hull(g, ro + rd * a, part, skin) < mar_hull(g, ro + rd * b, part, skin)) {
      t1 = b;
    } else {
      t0 = a;
    }
  }
  float t = 0.5 * (t0 + t1);
  return vec2(t, mar_hull(g, ro + rd * t, part, skin));
}

vec3 mar_halo(uint row, MarCfg g, vec3 ro, vec3 rd, float skin) {
  vec4 pp = elems.rows[row].p;
  if (pp.z <= 0.0) return vec3(0.0);
  vec2 near = mar_near(g, ro, rd, 0, skin);
  if (g.turn) {
    vec2 other = mar_near(g, ro, rd, 1, skin);
    if (other.y < near.y) near = other;
  }
  if (near.y <= 0.0) return vec3(0.0);
  float x = near.y / (clamp(pp.w, 0.005, 2.0) * 2.0 * skin);
  float y = (ro + rd * near.x).y;
  vec3 c = mix(mix(elems.rows[row].f.rgb, elems.rows[row].g.rgb, smoothstep(0.75, 1.0, y / skin)),
               elems.rows[row].n.rgb, 0.35);
  float core = clamp(elems.rows[row].t.x, 0.0, 1.0);
  return c * pp.z * (core * exp(-12.0 * x) + (1.0 - core) * exp(-3.3 * x)) * elems.rows[row].b.w;
}

// Rounded square of half size b and corner r.
float mar_rrect(vec2 p, float b, float r) {
  vec2 w = abs(p) - (b - r);
  return length(max(w, 0.0)) + min(max(w.x, w.y), 0.0) - r;
}

// A colour turned by angle a about the grey axis, clamped at 0.
vec3 mar_hue(vec3 c, float a) {
  const vec3 k = vec3(0.57735);
  float cs = cos(a), sn = sin(a);
  return max(c * cs + cross(k, c) * sn + k * dot(k, c) * (1.0 - cs), vec3(0.0));
}

// Voronoi walls: 1 on a wall between two cells.
float mar_cells(vec3 p) {
  vec3 base = floor(p);
  float f1 = 1.0e9, f2 = 1.0e9;
  for (int z = -1; z <= 1; ++z) {
    for (int y = -1; y <= 1; ++y) {
      for (int x = -1; x <= 1; ++x) {
        vec3 cell = base + vec3(x, y, z);
        vec3 at = cell + vec3(hash3f(cell), hash3f(cell + 17.1), hash3f(cell + 41.7));
        float d = distance(p, at);
        if (d < f1) {
          f2 = f1;
          f1 = d;
        } else if (d < f2) {
          f2 = d;
        }
      }
    }
  }
  return 1.0 - smoothstep(0.0, 0.18, f2 - f1);
}

// The light of the cube's ray, its depth point and whether it is drawn at all.
struct MarLight {
  vec3 colour;
  vec3 at;  // cube-frame point the depth is taken from
  bool drawn;
};

// The seams' brightening noise at a point, faded in by line_vary.
float mar_line_vary(uint row, vec3 p, float pitch0, float seed) {
  float vary = elems.rows[row].t.z;
  if (vary <= 0.0) return 1.0;
  return mix(1.0, 1.7 * smoothstep(-0.3, 0.35, fbm(p / pitch0 * 1.9 + seed * 0.37, 2)), vary);
}

// The colours the seams carry: the seam colour and the top face's.
struct MarSeam {
  vec3 seam;
  vec3 top;
};

MarSeam mar_seam_colours(uint row) {
  vec3 seam = elems.rows[row].h.rgb * elems.rows[row].e.y;
  vec3 g = elems.rows[row].g.rgb;
  vec3 hue = g / max(mar_max3(g), 1e-4) * mar_max3(seam);
  return MarSeam(seam, mix(seam, hue * elems.rows[row].e.y, clamp(elems.rows[row].s.z, 0.0, 1.0)));
}

// The tile a hit belongs to and the part sitting there: its cell, its own face axis and sign.
struct MarPart {
  ivec3 cell;
  int axis;
  float sign;
};

MarPart mar_part(MarCfg g, uint motion, ivec3 cell, int side_axis, float side_sign) {
  if (elems.rows[motion].p.w <= 0.5) return MarPart(cell, side_axis, side_sign);
  uint n = uint(g.n);
  uint code = mar_code(motion, uint(cell.x) + n * uint(cell.y) + n * n * uint(cell.z));
  uint part = code / 36u;
  vec3 cx = mar_dir((code / 6u) % 6u), cy = mar_dir(code % 6u);
  vec3 side = mar_dir(uint(side_axis) * 2u + (side_sign > 0.0 ? 1u : 0u));
  vec3 along = vec3(dot(side, cx), dot(side, cy), dot(side, cross(cx, cy)));
  int own = mar_axis(along);
  return MarPart(ivec3(part % n, (part / n) % n, part / (n * n)), own, along[own] >= 0.0 ? 1.0 : -1.0);
}

vec3 mar_surface(uint row, uint motion, MarCfg g, MarHit h, vec3 rd, float t, float pixel, float yaw, float tilt,
                 float skin, MarSeam seams) {
  vec4 c = elems.rows[row].c, e = elems.rows[row].e, i = elems.rows[row].i, j = elems.rows[row].j;
  vec4 k = elems.rows[row].k, l = elems.rows[row].l, o = elems.rows[row].o, q4 = elems.rows[row].q;
  vec4 r = elems.rows[row].r, s = elems.rows[row].s, u = elems.rows[row].u;
  vec3 hot = elems.rows[row].n.rgb;
  float seed = elems.rows[row].a.z;
  float hs = max(g.bh, 1e-4);
  int axis = mar_axis(h.q / hs);
  vec2 uv = (axis == 0 ? h.q.yz : axis == 1 ? h.q.xz : h.q.xy) / hs;
  float sgn = h.q[axis] >= 0.0 ? 1.0 : -1.0;
  bool outward = h.cell[axis] == (sgn > 0.0 ? g.n - 1 : 0);
  vec3 nc = mar_dir(uint(axis) * 2u + (sgn > 0.0 ? 1u : 0u));
  if (h.turning) nc = mar_turn(nc, g.axis, g.angle);
  vec3 nw = mar_turn(mar_turn(nc, 1, yaw), 0, tilt);
  float px = max(pixel * t / hs / max(abs(dot(rd, nc)), 0.12), 1e-4);

  float rr = clamp(c.y, 0.0, 0.49) * 2.0;
  float edge = clamp(j.w, 0.002, 0.3);
  float flat_share = 1.0 - rr;
  float rc = clamp(2.0 * rr, 0.03, 0.45);
  float dl = mar_rrect(uv, flat_share - 0.5 * edge, rc);
  float pb = max(flat_share - 1.6 * edge, 0.1);
  float dr = mar_rrect(uv, pb, min(rc, pb));
  float hw = max(0.5 * edge, 0.6 * px);
  float line = (1.0 - smoothstep(hw - 0.5 * px, hw + 0.5 * px, abs(dl))) * (0.5 * edge / hw) +
               0.1 * exp(-abs(dl) / (1.5 * edge));
  float plate = 1.0 - smoothstep(-px, px, dr);
  float dep = max(skin - mar_max3(abs(h.p)), 0.0) / g.pitch0;

  // A seam wall belongs to the nearest outer side of its block.
  int side_axis = outward ? axis : mar_axis(h.p);
  float side_sign = outward ? sgn : (h.p[side_axis] >= 0.0 ? 1.0 : -1.0);
  MarPart part = mar_part(g, motion, h.cell, side_axis, side_sign);
  bool top_own = part.axis == 1 && part.sign > 0.0;
  vec3 tile = top_own ? elems.rows[row].g.rgb : elems.rows[row].f.rgb;
  uint key = uint(part.cell.x + 8 * part.cell.y + 64 * part.cell.z) * 6u + uint(part.axis) * 2u +
             (part.sign > 0.0 ? 1u : 0u);
  uint id = hash2u(key, to_u32(seed));
  float gain = max(1.0 + o.x * (2.0 * hash1(id) - 1.0), 0.0);
  tile = mar_hue(tile, q4.w * (2.0 * hash1(hash2u(id, 977u)) - 1.0));
  float shade = mix(1.0 - clamp(l.w, 0.0, 1.0), 1.0, 0.5 + 0.5 * dot(nw, normalize(vec3(-0.2, -0.45, 0.87))));

  float sd = max(o.w, 0.005);
  float lw = max(max(q4.z, 0.001), 0.7 * px * hs / g.pitch0);
  float ld = (dep - sd) / lw;
  float brk = clamp((smoothstep(-0.3, 0.3, fbm(h.p / g.pitch0 * 2.3 + seed, 2)) - clamp(q4.y, 0.0, 1.0)) / 0.15 + 1.0,
                    0.0, 1.0);
  vec3 gap = side_axis == 1 && side_sign > 0.0 ? seams.top : seams.seam;
  float ramp = smoothstep(0.0, max(r.w, 1e-4), dep);
  float vary = mar_line_vary(row, h.p, g.pitch0, seed);
  float cells = !outward && u.y > 0.0
                    ? mix(1.0, 0.3 + 2.2 * mar_cells(h.p / g.pitch0 * max(u.z, 0.1)), clamp(u.y, 0.0, 1.0))
                    : 1.0;
  vec3 lit = gap * (1.3 * smoothstep(0.15, 1.0, dep) + max(s.w, 0.0) * ramp * cells +
                    6.0 * o.z * exp(-ld * ld) * brk * vary * max(q4.z, 0.001) / lw);
  vec3 deep = tile * sqrt(tile);
  vec3 wall = deep * e.x * q4.x * gain * shade * mix(clamp(s.x, 0.0, 1.0), 1.0, ramp);

  vec2 sa = abs(uv) / pb;
  float centre = 1.0 - smoothstep(1.0 - clamp(r.x, 0.02, 1.0), 1.0, pow(pow(sa.x, 4.0) + pow(sa.y, 4.0), 0.25));
  float level = mix(clamp(i.x, 0.0, 1.0), 1.0, centre);
  vec3 np = (h.p + vec3(part.cell) * 3.7) / g.pitch0 * e.z + vec3(0.0, k.y * e.w, k.y * e.w * 0.6);
  // The cloud goes to its mean where its detail is smaller than a pixel.
  float sharp = 1.0 - smoothstep(0.15, 0.6, px * e.z * 2.0);
  float cloud = 1.0 - clamp(j.z, 0.0, 1.0) * mix(0.5, smoothstep(-0.35, 0.45, fbm(np, 4)), sharp);
  vec3 slab = mix(deep, mix(tile, elems.rows[row].h.rgb, 0.35 * clamp(o.y, 0.0, 1.0)), centre);

  vec3 col = tile * i.z + (wall + lit) * (1.0 - plate);
  if (outward) {
    col += slab * e.x * level * gain * cloud * shade * plate;
    col += mix(tile / max(mar_max3(tile), 0.05), hot, 0.25) * i.y * line * mix(shade, 1.0, 0.6);
  } else {
    col += tile * i.y * q4.x * gain * shade * line;
  }
  if (l.x > 0.0) {
    vec3 face = elems.rows[motion].p.xyz;
    int pax = mar_axis(face);
    vec3 pc = elems.rows[motion].o.yzw * g.pitch0;
    pc[pax] = (face[pax] >= 0.0 ? 1.0 : -1.0) * skin;
    float dist = distance(h.p, pc);
    float pd = dist / (max(r.y, 0.05) * g.pitch0), pt = dist / (0.5 * g.pitch0);
    col += hot * 3.0 * l.x * (exp(-pd * pd) + max(elems.rows[row].t.w, 0.0) * (outward ? plate : 0.0) * exp(-2.0 * pt * pt));
  }
  float lift = 0.15 + 0.85 * plate;
  col += mix(tile, hot, 0.35) * elems.rows[motion].o.x * (h.turning ? 1.0 : 0.0) * lift;
  col += mix(tile, hot, 0.5) * max(u.w, 0.0) * lift;
  return col;
}

// The march of the cube from the ray in the cube frame.
MarLight mar_cube(uint row, uint motion, vec3 ro, vec3 rd, vec3 sky_dir, float pixel, float yaw, float tilt) {
  vec4 i = elems.rows[row].i, t4 = elems.rows[row].t, s4 = elems.rows[row].s;
  MarCfg g = mar_cfg(row, motion);
  float fn = float(g.n);
  float core_half = (0.5 * fn - 1.0) * g.pitch;
  float skin = 0.5 * fn * g.pitch - g.margin;
  float presence = elems.rows[row].b.w;
  vec3 halo = mar_halo(row, g, ro, rd, skin);
  bool halo_on = mar_max3(halo) > 0.0015;

  float bound = 0.5 * fn * g.pitch * 1.7321 + g.radius;
  float b = dot(ro, rd);
  float disc = b * b - (dot(ro, ro) - bound * bound);
  float far_t = disc >= 0.0 ? -b + sqrt(disc) : -1.0;
  if (far_t < 0.0) {
    return MarLight(halo + sky(sky_dir, 0.0), ro + rd * max(-b, 0.0), halo_on);
  }
  float t = max(-b - sqrt(disc), 0.0);
  float entry = t;

  int steps = clamp(to_i32(i.w), 8, 160);
  float thin = clamp(elems.rows[row].p.x, 0.25, 16.0);
  float core_glow = 0.0, seam_glow = 0.0, top_glow = 0.0, twist = 0.0;
  bool in_core = false, hit = false;
  float ap = 0.0, prev = -1.0, prev_dt = 0.0, best = -1.0;
  vec3 best_at = vec3(0.0);
  MarHit h;
  for (int k = 0; k < 160; ++k) {
    if (k >= steps) break;
    vec3 pos = ro + rd * t;
    h = mar_map(g, pos);
    if (h.d < 0.0015 * g.pitch0) {
      hit = true;
      break;
    }
    float dt = max(h.step, 0.002 * g.pitch0);
    float m = mar_max3(abs(h.p));
    if (g.turn && t4.y > 0.0 && m > skin && h.turning && mar_max3(abs(pos)) < 0.5 * fn * g.pitch) {
      twist += dt * t4.y * exp(-max(h.d, 0.0) / (0.3 * g.pitch0));
    }
    if (m < skin) {
      float core = 1.0 - smoothstep(0.6 * core_half, core_half + 0.5 * g.pitch, m);
      if (m < core_half) {
        if (!in_core) {
          // The seam profile where the ray enters the core's box.
          in_core = true;
          vec3 inv = 1.0 / (rd + vec3(equal(rd, vec3(0.0))) * 1e-9);
          vec3 ta = (-core_half - ro) * inv, tb = (core_half - ro) * inv;
          float enter = mar_max3(min(ta, tb));
          ap = mar_mid(g, ro + rd * (enter - 0.01 * g.pitch));
        }
        core_glow += dt * (0.03 + 1.4 * core);
        prev = -1.0;
      } else {
        float mid = 1.0 - clamp(h.mid / g.margin, 0.0, 1.0);
        if (mid > best) {
          best = mid;
          best_at = h.p;
        }
        if (prev >= 0.0) {
          // The mean of mid^thin over the last step, mid taken as linear between the samples.
          float mean = abs(mid - prev) <= 0.001
                           ? pow(mid, thin)
                           : (pow(mid, thin + 1.0) - pow(prev, thin + 1.0)) / ((thin + 1.0) * (mid - prev));
          float add = mean * prev_dt * (s4.y + 1.4 * core);
          seam_glow += add;
          vec3 ah = abs(h.p);
          if (ah.y >= ah.x && ah.y >= ah.z && h.p.y > 0.0) top_glow += add;
        }
        prev = mid;
        prev_dt = dt;
      }
    } else {
      prev = -1.0;
    }
    t += dt;
    if (t > far_t) break;
  }

  MarSeam seams = mar_seam_colours(row);
  float profile = in_core ? pow(ap, thin) : 1.0;
  float vary = best >= 0.0 ? mar_line_vary(row, best_at, g.pitch0, elems.rows[row].a.z) : 1.0;
  vec3 glow = (vary * (seams.seam * (seam_glow - top_glow) + seams.top * top_glow) +
               seams.seam * (core_glow * profile + twist)) / g.pitch0;
  if (!hit && mar_max3(glow) < 0.004 && !halo_on) return MarLight(vec3(0.0), ro, false);
  vec3 col = glow;
  if (hit) col += mar_surface(row, motion, g, h, rd, t, pixel, yaw, tilt, skin, seams) * profile;
  col *= presence;
  if (!hit) col += halo + sky(sky_dir, 0.0);
  return MarLight(col, ro + rd * (hit ? t : entry), true);
}

// ---- Hero subjects: one beat-driven shape in place of the cube, in units of its half width ----
// Whole steps of x, each eased in over the first `ease` of the step.
float sj_step(float x, float ease) {
  float g = 1.0 - clamp(fract(x) / ease, 0.0, 1.0);
  return floor(x) + 1.0 - g * g * g;
}

// 0 at the start of each period, 1 through its middle.
float sj_open(float x) {
  float f = fract(x);
  return smoothstep(0.0, 0.25, f) * (1.0 - smoothstep(0.75, 1.0, f));
}

// A distance and the part it belongs to (0..3 palette slots, 4 and up glowing).
struct SjD {
  float d;
  int part;
};

SjD sj_min(SjD a, SjD b) { return b.d < a.d ? b : a; }

float sj_box(vec3 p, vec3 b) {
  vec3 q = abs(p) - b;
  return length(max(q, 0.0)) + min(mar_max3(q), 0.0);
}

float sj_torus(vec3 p, float ring, float tube) { return length(vec2(length(p.xz) - ring, p.y)) - tube; }

float sj_cap(vec3 p, vec3 a, vec3 b, float r) {
  vec3 pa = p - a, ba = b - a;
  float h = clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0);
  return length(pa - ba * h) - r;
}

// A chain link: a torus in the xy plane stretched along y by `len`.
float sj_link(vec3 p, float len, float ring, float tube) {
  vec3 q = vec3(p.x, max(abs(p.y) - len, 0.0), p.z);
  return length(vec2(length(q.xy) - ring, q.z)) - tube;
}

// A Menger box of half size 1 with three levels.
float sj_menger(vec3 p) {
  float d = sj_box(p, vec3(1.0));
  float s = 1.0;
  for (int k = 0; k < 3; ++k) {
    vec3 a = mod(p * s + 1.0, 2.0) - 1.0;
    s *= 3.0;
    vec3 r = abs(1.0 - 3.0 * abs(a));
    float cut = (min(max(r.x, r.y), min(max(r.y, r.z), max(r.z, r.x))) - 1.0) / s;
    d = max(d, cut);
  }
  return d;
}

float sj_cylinder(vec3 p, float radius, float half_height) {
  return max(length(p.xz) - radius, abs(p.y) - half_height);
}

// The state of one pixel: beat, kick, and the tesseract's corners.
float sj_b, sj_k;
vec3 sj_tv[16];

void sj_tess_setup() {
  float a1 = sj_step(0.5 * sj_b, 0.4) * PI / 4.0;
  float a2 = sj_step(0.25 * sj_b + 0.5, 0.4) * PI / 4.0 + 0.3;
  for (int c = 0; c < 16; ++c) {
    vec4 v = vec4((c & 1) != 0 ? 0.5 : -0.5, (c & 2) != 0 ? 0.5 : -0.5, (c & 4) != 0 ? 0.5 : -0.5,
                  (c & 8) != 0 ? 0.5 : -0.5);
    v.xw = vec2(cos(a1) * v.x - sin(a1) * v.w, sin(a1) * v.x + cos(a1) * v.w);
    v.zw = vec2(cos(a2) * v.z - sin(a2) * v.w, sin(a2) * v.z + cos(a2) * v.w);
    sj_tv[c] = v.xyz * 1.25 / (1.6 - v.w) * (1.0 + 0.1 * sj_k);
  }
}

SjD sj_gimbal(vec3 p) {
  SjD r = SjD(length(p) - (0.2 + 0.08 * sj_k), 4);
  vec3 q = p;
  for (int i = 0; i < 4; ++i) {
    q = mar_turn(q, i % 3, sj_step(0.5 * sj_b + 0.25 * float(i), 0.3) * 0.5 * PI);
    r = sj_min(r, SjD(sj_torus(q, 0.95 - 0.2 * float(i), 0.055), i));
  }
  return r;
}

SjD sj_tess(vec3 p) {
  SjD r = SjD(1.0e9, 4);
  for (int c = 0; c < 16; ++c) {
    r = sj_min(r, SjD(length(p - sj_tv[c]) - 0.07, 4));
    for (int j = 0; j < 4; ++j) {
      if ((c & (1 << j)) == 0) r = sj_min(r, SjD(sj_cap(p, sj_tv[c], sj_tv[c | (1 << j)], 0.03), j));
    }
  }
  return r;
}

SjD sj_crystal(vec3 p) {
  vec3 q = mar_turn(p, 1, sj_step(sj_b, 0.3) * 0.5 * PI);
  float sx = q.x > 0.0 ? 1.0 : -1.0, sz = q.z > 0.0 ? 1.0 : -1.0;
  vec3 c = q - vec3(sx, 0.0, sz) * (0.16 * sj_open(0.25 * sj_b) + 0.06 * sj_k + 0.015);
  float d = max((abs(c.x) + 0.55 * abs(c.y) + abs(c.z) - 0.8) * 0.53, max(-sx * c.x, -sz * c.z));
  // No step crosses a cut plane.
  d = min(d, min(abs(q.x), abs(q.z)) + 0.01);
  return SjD(d, int((sx + 1.0) * 0.5 + (sz + 1.0)));
}

SjD sj_tower(vec3 p) {
  SjD r = SjD(1.0e9, 0);
  for (int i = 0; i < 6; ++i) {
    float fi = float(i);
    vec3 q = mar_turn(p - vec3(0.0, -0.625 + 0.25 * fi, 0.0), i % 2 == 0 ? 0 : 2,
                      sj_step((sj_b - fi) / 6.0, 0.08) * 0.5 * PI);
    r = sj_min(r, SjD(sj_torus(q, 0.42 + 0.06 * sin(1.7 * fi) + 0.05 * sj_k, 0.07), i % 4));
  }
  return r;
}

SjD sj_sponge(vec3 p) {
  float hy = p.y >= 0.0 ? 1.0 : -1.0;
  float spread = 1.0 + 0.45 * sj_open(0.25 * sj_b) + 0.1 * sj_k;
  SjD r = SjD(1.0e9, 0);
  for (int i = 0; i < 4; ++i) {
    vec3 home = vec3((i & 1) != 0 ? 0.35 : -0.35, 0.35 * hy, (i & 2) != 0 ? 0.35 : -0.35);
    vec3 q = mar_turn(p - home * spread, 1, sj_step(sj_b + 0.25 * float(i), 0.3) * 0.5 * PI);
    // The Menger pattern travels with its piece.
    float d = max(sj_menger((q + home) / 0.7) * 0.7, sj_box(q, vec3(0.35)));
    r = sj_min(r, SjD(d, i));
  }
  r.d = min(r.d, abs(p.y) + 0.02);
  return r;
}

SjD sj_helix(vec3 p) {
  float tw = 0.45 + 0.25 * sin(1.9 * sj_step(0.25 * sj_b, 0.3));
  float nearest = clamp(floor(p.y / 0.16 + 0.5), -5.0, 5.0);
  SjD r = SjD(1.0e9, 0);
  for (float k = max(nearest - 1.0, -5.0); k <= min(nearest + 1.0, 5.0); k += 1.0) {
    for (int s = 0; s < 2; ++s) {
      float theta = k * tw + float(s) * PI + 0.1 * sj_b;
      vec3 q = mar_turn(p - vec3(0.0, 0.16 * k, 0.0), 1, theta) - vec3(0.5, 0.0, 0.0);
      q = mar_turn(q, 0, sj_step(sj_b, 0.25) * 0.5 * PI + 0.3 * k);
      bool lit = trem(k + 6.0 + floor(sj_b), 4.0) == 0.0;
      r = sj_min(r, SjD(sj_box(q, vec3(0.17, 0.05, 0.09)) - 0.01, s + (lit ? 2 : 0)));
    }
  }
  return r;
}

SjD sj_petals(vec3 p) {
  vec3 q = p - vec3(0.0, 0.35, 0.0);
  vec3 g = mar_turn(q, 1, sj_step(sj_b, 0.3) * 0.5 * PI);
  SjD r = SjD((abs(g.x) + abs(g.y) + abs(g.z) - 0.32 - 0.1 * sj_k) * 0.577, 4);
  float sector = PI / 4.0;
  float nearest = floor(atan(q.z, q.x) / sector);
  for (float k = nearest - 1.0; k <= nearest + 1.0; k += 1.0) {
    int i = to_i32(mod(k, 8.0));
    vec3 l = mar_turn(q, 1, (float(i) + 0.5) * sector);
    vec3 hinge = vec3(0.0, -0.75, 0.0);
    l = mar_turn(l - hinge, 2, 0.85 * sj_open(0.25 * sj_b + 0.5 * float(i % 2))) + hinge;
    float shell = abs(length(l) - 0.75) - 0.03;
    float c = cos(0.5 * sector), s = sin(0.5 * sector);
    float wedge = max(dot(l.xz, vec2(-s, c)), dot(l.xz, vec2(-s, -c))) - 0.01;
    r = sj_min(r, SjD(max(max(shell, wedge), l.y - 0.55), i % 2));
  }
  return r;
}

// The pins' height pattern w of cell (x, y), changing every bar.
float sj_pin_wave(vec2 cell) {
  float t = 1.3 * sj_step(sj_b, 0.2);
  int pattern = to_i32(trem(floor(sj_b / 4.0), 4.0));
  if (pattern < 0) pattern += 4;
  if (pattern == 0) return sin(1.1 * length(cell) - t);
  if (pattern == 1) return sin(0.8 * (cell.x + cell.y) - t);
  if (pattern == 2) return trem(cell.x + cell.y + 9.0 + floor(sj_b), 2.0) == 0.0 ? 1.0 : -1.0;
  return sin(0.9 * cell.x - t) * cos(0.9 * cell.y + t);
}

SjD sj_pins(vec3 p) {
  vec2 cell = clamp(floor(p.xz / 0.2 + 0.5), -4.0, 4.0);
  float w = sj_pin_wave(cell);
  float ht = 0.5 + 0.35 * w + 0.15 * sj_k;
  vec3 q = p - vec3(cell.x * 0.2, -0.6 + 0.5 * ht, cell.y * 0.2);
  float d = sj_box(q, vec3(0.075, 0.5 * ht, 0.075)) - 0.01;
  // Only the nearest pin is evaluated, so a step never passes its cell's edge.
  if (p.y < 0.45 && abs(p.x) <= 0.9 && abs(p.z) <= 0.9) {
    vec2 off = abs(p.xz - cell * 0.2);
    d = min(d, max(0.1 - max(off.x, off.y) + 0.02, 0.02));
  }
  return SjD(d, to_i32(abs(trem(cell.x + cell.y, 2.0))) + (w > 0.6 ? 4 : 0));
}

SjD sj_fan(vec3 p) {
  float spread = 0.2 + 0.8 * sj_open(0.25 * sj_b);
  SjD r = SjD(1.0e9, 0);
  for (int k = 0; k < 10; ++k) {
    float fk = float(k) - 4.5;
    vec3 q = mar_turn(p - vec3(0.0, -0.6, 0.0), 2, spread * fk / 4.5 * 0.5 * PI) - vec3(0.0, 0.65, fk * 0.035);
    q = mar_turn(q, 1, sj_step(sj_b + 0.1 * float(k), 0.3) * TAU / 3.0);
    float tri = max(abs(q.x) * 0.866025 + q.z * 0.5, -q.z) - 0.06;
    r = sj_min(r, SjD(max(tri, abs(q.y) - (0.6 + 0.05 * sj_k)), k % 4));
  }
  return r;
}

SjD sj_chain(vec3 p) {
  vec3 q = mar_turn(p, 0, 0.35 * cos(sj_step(0.25 * sj_b, 0.3) * PI));
  float advance = sj_step(sj_b, 0.35);
  float slot = TAU / 12.0;
  float u = atan(q.z, q.x) / slot - advance;
  SjD r = SjD(1.0e9, 0);
  for (float k = floor(u); k <= floor(u) + 1.0; k += 1.0) {
    int i = to_i32(mod(k, 12.0));
    vec3 l = mar_turn(q, 1, (k + advance) * slot) - vec3(0.7, 0.0, 0.0);
    l = mar_turn(l, 2, float(i) * 0.5 * PI);
    r = sj_min(r, SjD(sj_link(vec3(l.x, l.z, l.y), 0.08, 0.11 + 0.02 * sj_k, 0.035), i % 4));
  }
  return r;
}

SjD sj_turbine(vec3 p) {
  vec3 q = mar_turn(p, 0, 0.3 * sin(sj_step(0.25 * sj_b, 0.3) * PI));
  SjD r = SjD(sj_torus(q, 1.0, 0.07), 1);
  r = sj_min(r, SjD(sj_cylinder(q, 0.22 + 0.03 * sj_k, 0.18), sj_k > 0.5 ? 4 : 0));
  for (int k = 0; k < 8; ++k) {
    vec3 l = mar_turn(q, 1, sj_step(sj_b, 0.3) * PI / 4.0 + float(k) * PI / 4.0) - vec3(0.6, 0.0, 0.0);
    l = mar_turn(l, 0, 0.5);
    r = sj_min(r, SjD(sj_box(l, vec3(0.36, 0.02, 0.11)) - 0.01, k % 2 == 1 ? 2 : 0));
  }
  return r;
}

SjD sj_monolith(vec3 p) {
  float gap = 0.12 * sj_open(0.25 * sj_b) + 0.04 * sj_k;
  SjD r = SjD(sj_box(p, vec3(0.27, 0.62 + gap, 0.03)), 4);
  for (int k = -1; k <= 1; ++k) {
    float fk = float(k);
    vec3 q = mar_turn(p - vec3(0.0, fk * (0.42 + gap), 0.0), 1, fk * sj_step(0.5 * sj_b, 0.3) * PI / 4.0);
    r = sj_min(r, SjD(sj_box(q, vec3(0.32, 0.2, 0.09)) - 0.015, abs(k)));
  }
  return r;
}

SjD sj_lattice(vec3 p) {
  vec3 q = mar_turn(p, 1, sj_step(0.25 * sj_b, 0.3) * 0.5 * PI);
  float d = 0.36 + 0.03 * sj_k;
  vec3 node = clamp(floor(q / d + 0.5), -1.0, 1.0);
  vec3 l = q - node * d;
  float struts = min(max(length(l.yz) - 0.028, abs(q.x) - d),
                     min(max(length(l.xz) - 0.028, abs(q.y) - d), max(length(l.xy) - 0.028, abs(q.z) - d)));
  bool lit = trem(abs(node.x + 2.0 * node.y + 3.0 * node.z) + floor(sj_b), 5.0) == 0.0;
  SjD r = sj_min(SjD(struts, 1), SjD(length(l) - 0.06, lit ? 4 : 0));
  // Only the nearest node is evaluated, so inside the frame a step stops at its cell's edge.
  if (mar_max3(abs(q)) < d + 0.1) r.d = min(r.d, max(0.5 * d - mar_max3(abs(l)) + 0.08, 0.02));
  return r;
}

SjD sj_beacon(vec3 p) {
  SjD r = SjD(sj_cylinder(p - vec3(0.0, -0.1, 0.0), 0.08, 0.75), 1);
  r = sj_min(r, SjD(sj_cylinder(p - vec3(0.0, -0.85, 0.0), 0.4, 0.04), 0));
  float climb = sj_step(sj_b, 0.3);
  for (int j = 0; j < 5; ++j) {
    float y = fract((float(j) + climb) / 5.0) * 1.3 - 0.75;
    float ring = 0.34 - 0.18 * (y + 0.75) / 1.3;
    r = sj_min(r, SjD(sj_torus(p - vec3(0.0, y, 0.0), ring, 0.035), j % 2 == 1 ? 2 : 0));
  }
  bool even_beat = trem(floor(abs(sj_b)), 2.0) == 0.0;
  return sj_min(r, SjD(length(p - vec3(0.0, 0.8, 0.0)) - (0.13 + 0.04 * sj_k), even_beat ? 4 : 5));
}

SjD sj_obelisk(vec3 p) {
  float hw = mix(0.24, 0.12, clamp((p.y + 0.9) / 1.4, 0.0, 1.0));
  float side = max(abs(p.x), abs(p.z));
  SjD r = SjD(max(side - hw, abs(p.y + 0.2) - 0.7) * 0.9, 0);
  r = sj_min(r, SjD(sj_box(p - vec3(0.0, -0.92, 0.0), vec3(0.38, 0.05, 0.38)), 1));
  float band_hw = mix(0.24, 0.12, clamp((0.45 + 0.9) / 1.4, 0.0, 1.0));
  r = sj_min(r, SjD(max(side - (band_hw + 0.015), abs(p.y - 0.45) - 0.02), 3));
  vec3 c = mar_turn(p - vec3(0.0, 0.72 + 0.08 * sj_k, 0.0), 1, sj_step(sj_b, 0.3) * 0.5 * PI);
  float cap = (max(abs(c.x), abs(c.z)) * 0.8 + 0.6 * c.y - 0.12) * 0.8;
  return sj_min(r, SjD(max(cap, -c.y - 0.05), 4));
}

vec3 sj_trefoil(float t) {
  return 0.3 * vec3(sin(t) + 2.0 * sin(2.0 * t), cos(t) - 2.0 * cos(2.0 * t), -sin(3.0 * t));
}

SjD sj_knot(vec3 p) {
  vec3 q = mar_turn(mar_turn(p, 2, -sj_step(sj_b, 0.3) * TAU / 6.0), 0, -0.5 * PI);
  SjD r = SjD(1.0e9, 0);
  vec3 prev = sj_trefoil(0.0);
  for (int k = 1; k <= 36; ++k) {
    vec3 next = sj_trefoil(float(k) / 36.0 * TAU);
    r = sj_min(r, SjD(sj_cap(q, prev, next, 0.07 + 0.015 * sj_k), (k / 6) % 2));
    prev = next;
  }
  return sj_min(r, SjD(length(q - sj_trefoil(fract(sj_b / 8.0) * TAU)) - 0.11, 4));
}

SjD sj_reactor(vec3 p) {
  SjD r = SjD(length(p) - (0.2 + 0.05 * sj_k), 4);
  for (int j = 0; j < 3; ++j) {
    float fj = float(j);
    vec3 q = mar_turn(mar_turn(p, j, fj * 0.5 * PI), (j + 1) % 3, sj_step((sj_b - fj) / 4.0, 0.3) * 0.5 * PI);
    r = sj_min(r, SjD(sj_torus(q, 0.45 + 0.13 * fj, 0.035), j));
  }
  for (int k = 0; k < 6; ++k) {
    float a = float(k) * PI / 3.0;
    vec3 at = vec3(0.95 * cos(a), 0.0, 0.95 * sin(a));
    r = sj_min(r, SjD(sj_cap(p, at - vec3(0.0, 0.85, 0.0), at + vec3(0.0, 0.85, 0.0), 0.03), 1));
  }
  return r;
}

SjD sj_blades(vec3 p) {
  float nearest = clamp(floor(p.y / 0.2 + 0.5), -3.0, 3.0);
  float twist = 0.6 * sj_open(0.25 * sj_b) + 0.1 * sj_k;
  SjD r = SjD(1.0e9, 0);
  for (float k = max(nearest - 1.0, -3.0); k <= min(nearest + 1.0, 3.0); k += 1.0) {
    vec3 q = mar_turn(p - vec3(0.0, 0.2 * k, 0.0), 1, sj_step(sj_b, 0.3) * PI / 4.0 + k * twist);
    int part = k == 0.0 ? 4 : to_i32(trem(k + 3.0, 2.0));
    r = sj_min(r, SjD(sj_box(q, vec3(0.7, 0.025, 0.16)) - 0.01, part));
  }
  return r;
}

SjD sj_pylon(vec3 p) {
  const vec2 corners[4] = vec2[4](vec2(1, 1), vec2(-1, 1), vec2(-1, -1), vec2(1, -1));
  SjD r = SjD(1.0e9, 0);
  for (int l = 0; l < 4; ++l) {
    vec3 foot = vec3(corners[l].x * 0.42, -0.9, corners[l].y * 0.42);
    vec3 top = vec3(corners[l].x * 0.1, 0.6, corners[l].y * 0.1);
    vec3 nfoot = vec3(corners[(l + 1) % 4].x * 0.42, -0.9, corners[(l + 1) % 4].y * 0.42);
    vec3 ntop = vec3(corners[(l + 1) % 4].x * 0.1, 0.6, corners[(l + 1) % 4].y * 0.1);
    r = sj_min(r, SjD(sj_cap(p, foot, top, 0.028), 1));
    for (int j = 0; j < 3; ++j) {
      vec3 from = mix(foot, top, float(j) / 3.0), to = mix(nfoot, ntop, float(j + 1) / 3.0);
      r = sj_min(r, SjD(sj_cap(p, from, to, 0.015), 0));
    }
  }
  vec3 arm = mar_turn(p - vec3(0.0, 0.62, 0.0), 1, sj_step(0.25 * sj_b, 0.3) * 0.5 * PI);
  r = sj_min(r, SjD(sj_box(arm, vec3(0.8, 0.035, 0.05)), 2));
  bool even_beat = trem(floor(abs(sj_b)), 2.0) == 0.0;
  float lamp = min(length(arm - vec3(0.8, -0.1, 0.0)), length(arm - vec3(-0.8, -0.1, 0.0))) - (0.07 + 0.03 * sj_k);
  return sj_min(r, SjD(lamp, even_beat ? 4 : 1));
}

SjD sj_orbit(vec3 p) {
  SjD r = SjD(length(p) - (0.28 + 0.04 * sj_k), 1);
  int lit = to_i32(trem(floor(abs(sj_b)), 5.0));
  for (int k = 0; k < 5; ++k) {
    float fk = float(k);
    vec3 q = mar_turn(mar_turn(p, 1, fk * TAU / 5.0), 0, 0.35 + 0.22 * fk);
    float ring = 0.5 + 0.12 * fk;
    r = sj_min(r, SjD(sj_torus(q, ring, 0.008), 3));
    float a = (sj_step(sj_b + 0.2 * fk, 0.3) + fk) * TAU / 5.0;
    int part = lit == k ? 4 : (k % 2 == 1 ? 2 : 0);
    r = sj_min(r, SjD(length(q - vec3(ring * cos(a), 0.0, ring * sin(a))) - (0.07 + 0.02 * fk), part));
  }
  return r;
}

SjD sj_map(int form, vec3 p) {
  switch (form) {
    case 1: return sj_gimbal(p);
    case 2: return sj_tess(p);
    case 3: return sj_crystal(p);
    case 4: return sj_tower(p);
    case 5: return sj_sponge(p);
    case 6: return sj_helix(p);
    case 7: return sj_petals(p);
    case 8: return sj_pins(p);
    case 9: return sj_fan(p);
    case 10: return sj_chain(p);
    case 11: return sj_turbine(p);
    case 12: return sj_monolith(p);
    case 13: return sj_lattice(p);
    case 14: return sj_beacon(p);
    case 15: return sj_obelisk(p);
    case 16: return sj_knot(p);
    case 17: return sj_reactor(p);
    case 18: return sj_blades(p);
    case 19: return sj_pylon(p);
    default: return sj_orbit(p);
  }
}

// The form of a row's subject: 1..20, rounded; forms outside fall back to the orbit.
int sj_form(float form) { return to_i32(floor(clamp(form, 1.0, 20.0) + 0.5)); }

// Palette slot i of (tile, top tile, seam and core, hot).
vec3 sj_pal(uint row, int i) {
  if (i == 0) return elems.rows[row].f.rgb;
  if (i == 1) return elems.rows[row].g.rgb;
  if (i == 2) return elems.rows[row].h.rgb;
  return elems.rows[row].n.rgb;
}

// The hard-surface finish of every subject: emissive parts, off-white and graphite panels with seams.
vec3 hs_shade(vec3 nrm, vec3 rd, vec3 p, vec3 base, int part, vec3 hot, float gain, float kick) {
  vec3 key = normalize(vec3(0.35, 0.85, 0.25));
  vec3 warm = vec3(1.0, 0.93, 0.84);
  float dif = clamp(dot(nrm, key), 0.0, 1.0);
  float ndv = clamp(-dot(nrm, rd), 0.0, 1.0);
  float f = 1.0 - ndv;
  vec3 rim = f * f * f * mix(vec3(0.55, 0.8, 1.0), hot, 0.4);
  if (part >= 4) return hot * gain * (0.5 + 0.7 * dif) + 1.3 * rim;
  bool even = part % 2 == 0;
  vec3 albedo = even ? mix(vec3(0.82, 0.83, 0.85), base, 0.3) : mix(vec3(0.05, 0.052, 0.058), base, 0.2);
  int ax = mar_axis(nrm);
  vec2 uv = ax == 0 ? p.yz : ax == 1 ? p.xz : p.xy;
  vec2 cell = abs(fract(4.0 * uv) - 0.5);
  float seam = smoothstep(0.47, 0.49, max(cell.x, cell.y));
  float nh = clamp(dot(nrm, normalize(key - rd)), 0.0, 1.0);
  float coat = even ? pow(nh, 200.0) * 1.6 : pow(nh, 120.0) * 1.1;
  float fresnel = 0.04 + 0.96 * f * f * f * f * f;
  return albedo * (1.0 - 0.7 * seam) * warm * gain * (0.16 + 0.95 * dif) + warm * gain * coat * (1.0 - seam) +
         fresnel * 0.25 * mix(vec3(0.08, 0.1, 0.13), warm, 0.5 * nrm.y + 0.5) + 1.1 * rim +
         hot * seam * (0.2 + 1.4 * kick);
}

// The march of a subject from the ray in the cube frame, in units of the half width s.
MarLight sj_frag(uint row, uint motion, vec3 ro, vec3 rd, float s) {
  vec4 e = elems.rows[row].e;
  int form = sj_form(elems.rows[row].a.y);
  sj_b = elems.rows[row].k.x;
  sj_k = clamp(e.y, 0.0, 2.0);
  if (form == 2) sj_tess_setup();
  vec3 o = ro / s;
  float b = dot(o, rd);
  float disc = b * b - (dot(o, o) - 2.25);
  float far_t = disc >= 0.0 ? -b + sqrt(disc) : -1.0;
  if (far_t < 0.0) return MarLight(vec3(0.0), ro, false);
  float t = max(-b - sqrt(disc), 0.0);
  int steps = clamp(to_i32(elems.rows[row].i.w), 24, 96);
  bool hit = false;
  SjD h = SjD(1.0e9, 0);
  for (int k = 0; k < 96; ++k) {
    if (k >= steps) break;
    h = sj_map(form, o + rd * t);
    if (h.d < 0.0008 * max(t, 1.0)) {
      hit = true;
      break;
    }
    t += 0.9 * h.d;
    if (t > far_t) break;
  }
  if (!hit) return MarLight(vec3(0.0), ro, false);
  vec3 p = o + rd * t;
  // The normal's four taps (1,-1,-1), (-1,-1,1), (-1,1,-1) and (1,1,1) share
  // one call: a driver inlines the whole form table at every call, and a call
  // per tap made this the slowest pipeline of the cinematic set to build
  // (seconds on the software driver). The tap is worked out from n, not read
  // from a table: a driver unrolls a loop that indexes a table by its counter.
  vec3 sum = vec3(0.0);
  for (int n = 0; n < 4; ++n) {
    vec3 k = vec3(n == 0 || n == 3 ? 1.0 : -1.0, n >= 2 ? 1.0 : -1.0, n % 2 == 1 ? 1.0 : -1.0);
    sum += k * sj_map(form, p + 0.002 * k).d;
  }
  vec3 nrm = normalize(sum);
  vec3 hot = elems.rows[row].n.rgb;
  // The palette moves one slot every four bars.
  vec3 base = h.part >= 4 ? hot : sj_pal(row, (h.part + to_i32(floor(max(sj_b, 0.0) / 16.0))) % 4);
  vec3 col = hs_shade(nrm, rd, p, base, h.part, hot, 0.6 + max(e.x, 0.0), sj_k);
  col += base * (0.6 * sj_k + elems.rows[motion].o.x + max(elems.rows[row].u.w, 0.0)) * (h.part >= 4 ? 1.0 : 0.35);
  return MarLight(col * elems.rows[row].b.w, p * s, true);
}

// Clip depth of a cube-frame point, clamped to 0..1.
float mar_depth(uint row, vec3 p, float yaw, float tilt) {
  vec3 world = mar_turn(mar_turn(p, 1, yaw), 0, tilt) + elems.rows[row].b.xyz;
  vec4 clip = frame.vp * vec4(world, 1.0);
  return clamp(clip.z / clip.w, 0.0, 1.0);
}

// The eye ray through clip position `ndc`, facing the camera's forward direction.
vec3 mar_ray(vec2 ndc) {
  vec4 a = frame.inv_vp * vec4(ndc, 0.3, 1.0), b = frame.inv_vp * vec4(ndc, 0.7, 1.0);
  vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
  return dot(d, frame.fwd.xyz) < 0.0 ? -d : d;
}

struct MarFrag {
  vec3 colour;
  float depth;
  bool drawn;
};

// The march world's fragment for the ray `rd` (world) with the angle one pixel covers.
MarFrag march_frag(uint row, vec3 rd, float pixel) {
  uint motion = elem_at(float(row) + 1.0);
  vec4 c = elems.rows[row].c, j = elems.rows[row].j;
  float beat = elems.rows[row].k.x;
  float yaw = j.x + c.z * beat, tilt = c.w + j.y * beat;
  vec3 ro = mar_turn(mar_turn(frame.eye.xyz - elems.rows[row].b.xyz, 0, -tilt), 1, -yaw);
  vec3 rc = mar_turn(mar_turn(rd, 0, -tilt), 1, -yaw);
  MarLight f;
  if (elems.rows[row].a.y > 0.5) {
    MarCfg g = mar_cfg(row, motion);
    f = sj_frag(row, motion, ro, rc, 0.5 * float(g.n) * g.pitch);
  } else {
    f = mar_cube(row, motion, ro, rc, rd, pixel, yaw, tilt);
  }
  return MarFrag(f.colour, mar_depth(row, f.at, yaw, tilt), f.drawn);
}

#if defined(vs_march) || defined(fs_march)
#ifdef vs_march
#define VARYING out
#else
#define VARYING in
#endif
layout(location = 0) VARYING vec2 v_mar_ndc;
layout(location = 1) flat VARYING uint v_mar_row;
#undef VARYING
#endif

#ifdef vs_march
void vs_march() {
  vec2 p = 2.0 * screen_corner(uint(gl_VertexIndex)) - 1.0;
  gl_Position = vec4(p, 0.5, 1.0);
  v_mar_ndc = p;
  v_mar_row = elem_at(float(gl_InstanceIndex));
}
#endif

#ifdef fs_march
layout(location = 0) out vec4 out_color;

void fs_march() {
  vec4 gx = elems.rows[v_mar_row].gx;
  vec2 ndc = v_mar_ndc;
  if (gx.x > 0.0) ndc.x += gx_shift(gx, ndc.y);
  vec3 rd = mar_ray(ndc);
  // The only screen derivative, taken before any branch.
  float pixel = length(fwidth(rd));
  if (gx_drop(gx, gl_FragCoord.xy)) discard;
  MarFrag m = march_frag(v_mar_row, rd, pixel);
  if (!m.drawn) discard;
  out_color = vec4(gx.x > 0.0 ? gx_tint(gx, m.colour, gl_FragCoord.xy) : m.colour, 0.0);
  gl_FragDepth = m.depth;
}
#endif
