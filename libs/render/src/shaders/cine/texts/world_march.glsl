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
struct MarFrag {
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
MarFrag mar_cube(uint row, uint motion, vec3 ro, vec3 rd, vec3 sky_dir, float pixel, float yaw, float tilt) {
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
    return MarFrag(halo + sky(sky_dir, 0.0), ro + rd * max(-b, 0.0), halo_on);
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
  if (!hit && mar_max3(glow) < 0.004 && !halo_on) return MarFrag(vec3(0.0), ro, false);
  vec3 col = glow;
  if (hit) col += mar_surface(row, motion, g, h, rd, t, pixel, yaw, tilt, skin, seams) * profile;
  col *= presence;
  if (!hit) col += halo + sky(sky_dir, 0.0);
  return MarFrag(col, ro + rd * (hit ? t : entry), true);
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

struct MarOut {
  vec3 colour;
  float depth;
  bool drawn;
};

// The march world's fragment for the ray `rd` (world) with the angle one pixel covers.
MarOut march_frag(uint row, vec3 rd, float pixel) {
  uint motion = elem_at(float(row) + 1.0);
  vec4 c = elems.rows[row].c, j = elems.rows[row].j;
  float beat = elems.rows[row].k.x;
  float yaw = j.x + c.z * beat, tilt = c.w + j.y * beat;
  vec3 ro = mar_turn(mar_turn(frame.eye.xyz - elems.rows[row].b.xyz, 0, -tilt), 1, -yaw);
  vec3 rc = mar_turn(mar_turn(rd, 0, -tilt), 1, -yaw);
  MarFrag f = mar_cube(row, motion, ro, rc, rd, pixel, yaw, tilt);
  return MarOut(f.colour, mar_depth(row, f.at, yaw, tilt), f.drawn);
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
  MarOut m = march_frag(v_mar_row, rd, pixel);
  if (!m.drawn) discard;
  out_color = vec4(gx.x > 0.0 ? gx_tint(gx, m.colour, gl_FragCoord.xy) : m.colour, 0.0);
  gl_FragDepth = m.depth;
}
#endif
