// World pass "prism": slices of hexagonal glass shards around the flight axis,
// built from the vertex index alone. Transforms move the shards but never
// change their brightness; the glass is faked with edges, thin film and rims.

const uint PRZ_VERTS = 72u;

// A hash of a slice (as its pattern), a shard, the seed and the salt of one use.
float prz_h(uint slice, uint shard, uint seed, uint salt) {
  return hash1(hash2u(hash2u(slice, shard * 7919u + seed), salt));
}

// Placement of one shard: angle about the axis, radius, pitch, roll, size, mirror sign.
struct PrzS {
  float angle;
  float radius;
  float pitch;
  float roll;
  float size;
  float sign;
};

// Shard s of lattice slice r with mirror order m (below 1.5 free); `pr`: inner, outer radius, tilt, shards per slice.
PrzS prz_shard(uint r, uint s, float m, uint seed, vec4 pr) {
  float angle, sign = 1.0;
  uint k = s;
  if (m < 1.5) {
    angle = (float(s) + 0.8 * prz_h(r, s, seed, 1u)) / pr.w * TAU + prz_h(r, 0u, seed, 9u) * TAU;
  } else {
    // Shards of one group share the hashes of its first shard, so they sit mirrored in each segment.
    uint mi = to_u32(floor(m + 0.5));
    uint jj = s % mi;
    k = s - jj;
    float segment = TAU / float(mi);
    float a0 = prz_h(r, k, seed, 1u) * 0.5 * segment;
    bool even = (jj & 1u) == 0u;
    angle = even ? float(jj) * segment + a0 : float(jj + 1u) * segment - a0;
    sign = even ? 1.0 : -1.0;
    angle += float(k / mi) * 0.37;
  }
  float radius = mix(pr.x, pr.y, sqrt(prz_h(r, k, seed, 2u)));
  float pitch = (prz_h(r, k, seed, 3u) > 0.5 ? 0.5 * PI : 0.0) + (prz_h(r, k, seed, 4u) - 0.5) * 3.14159 * pr.z;
  float roll = prz_h(r, k, seed, 5u) * TAU * sign;
  return PrzS(angle, radius, pitch, roll, 0.6 + 0.8 * prz_h(r, k, seed, 6u), sign);
}

// Per field; the sign takes the second placement's once the factor passes one half.
PrzS prz_mix(PrzS x, PrzS y, float t) {
  return PrzS(mix(x.angle, y.angle, t), mix(x.radius, y.radius, t), mix(x.pitch, y.pitch, t),
              mix(x.roll, y.roll, t), mix(x.size, y.size, t), t > 0.5 ? y.sign : x.sign);
}

// The corner of vertex `corner` of a shard's triangle: quad corners on the body, (0,0) (1,0) (0.5,1) on the tips.
vec2 prz_uv(uint triangle, uint corner) {
  if (triangle < 12u) return world_quad_corner((triangle & 1u) * 3u + corner);
  return corner == 0u ? vec2(0.0, 0.0) : corner == 1u ? vec2(1.0, 0.0) : vec2(0.5, 1.0);
}

// A corner of a shard of unit width along +y: hl the body's half length, tl the tip's length.
vec3 prz_corner(uint triangle, uint corner, float hl, float tl) {
  vec2 c = prz_uv(triangle, corner);
  if (triangle < 12u) {
    float alpha = (float(triangle / 2u) + c.x) * TAU / 6.0;
    return vec3(0.5 * cos(alpha), (2.0 * c.y - 1.0) * hl, 0.5 * sin(alpha));
  }
  float up = triangle < 18u ? 1.0 : -1.0;
  if (corner == 2u) return vec3(0.0, up * (hl + tl), 0.0);
  float alpha = (float((triangle - 12u) % 6u) + c.x) * TAU / 6.0;
  return vec3(0.5 * cos(alpha), up * hl, 0.5 * sin(alpha));
}

struct PrzLocal {
  vec3 pos;
  vec3 normal;
};

// Local vertex li of 72: six body quads, then the upper and the lower hexagonal tip.
PrzLocal prz_local(uint li, float hl, float tl) {
  uint triangle = li / 3u, corner = li % 3u;
  vec3 p0 = prz_corner(triangle, corner, hl, tl);
  vec3 p1 = prz_corner(triangle, (corner + 1u) % 3u, hl, tl);
  vec3 p2 = prz_corner(triangle, (corner + 2u) % 3u, hl, tl);
  return PrzLocal(p0, normalize(cross(p1 - p0, p2 - p0)));
}

// Roll about y, pitch about x, then the local y axis laid radially at angle `a` in the xy plane.
vec3 prz_orient(vec3 p, float a, float pitch, float roll) {
  float cr = cos(roll), sr = sin(roll), cp = cos(pitch), sp = sin(pitch);
  vec3 r = vec3(cr * p.x + sr * p.z, p.y, -sr * p.x + cr * p.z);
  vec3 b = vec3(r.x, cp * r.y - sp * r.z, sp * r.y + cp * r.z);
  float ca = cos(a), sa = sin(a);
  return vec3(-sa * b.x + ca * b.y, ca * b.x + sa * b.y, b.z);
}

// The quarter-turn wave at a beat for slice id: it steps on every beat and travels through the slices.
float prz_wave(float beat, float id) {
  float wc = beat - id * 0.25;
  float wn = floor(wc);
  float wt = smoothstep(0.0, 0.25, wc - wn);
  return mod(wn, 2.0) < 0.5 ? wt : 1.0 - wt;
}

// The glitch of shard s of lattice slice r with its centre's height and width w: offset, then drive.
vec4 prz_glitch(uint row, uint r, uint s, float centre_y, float w) {
  vec4 n = elems.rows[row].n;
  if (!any(greaterThan(n, vec4(0.0)))) return vec4(0.0);
  vec4 o = elems.rows[row].o;
  float outer = elems.rows[row].b.y;
  uint seed = to_u32(elems.rows[row].j.y);
  float rows = max(o.x, 2.0);
  float band_row = clamp(floor((centre_y - elems.rows[row].i.y + outer) / (2.0 * outer) * rows), 0.0, rows - 1.0);
  uint lane = to_u32(band_row);
  uint st = to_u32(max(elems.rows[row].p.x, 0.0));
  // Half of the rows shift sideways as one, each on its own band; picks change only with the step.
  uint band = min(to_u32(floor(prz_h(lane, st, seed, 22u) * 4.0)), 3u);
  float d = n[band];
  float on = prz_h(lane, st, seed, 21u) < 0.5 ? 1.0 : 0.0;
  float side = prz_h(lane, st, seed, 23u) < 0.5 ? 1.0 : -1.0;
  vec3 offset = vec3(on * side * o.y * w * d, 0.0, 0.0);
  uint shard_seed = seed ^ (st * 2654435761u);
  float block = prz_h(r, s, shard_seed, 24u) < 0.25 ? 1.0 : 0.0;
  vec3 jump = vec3(prz_h(r, s, shard_seed, 25u), prz_h(r, s, shard_seed, 26u), prz_h(r, s, shard_seed, 27u)) - 0.5;
  offset += block * jump * 2.0 * o.w * d;
  return vec4(offset, d * max(on, block));
}

struct PrzVert {
  vec4 clip;
  vec3 world;
  vec3 normal;
  vec3 centre;
  vec2 uv;
  float ahead;
  float assembly;
  uint part;  // 0 body face, 1 tip
  float hue;
  float drive;
};

PrzVert prz_vertex(uint index, uint row) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b, c = elems.rows[row].c, d = elems.rows[row].d;
  vec4 e = elems.rows[row].e, i = elems.rows[row].i, k4 = elems.rows[row].k, l = elems.rows[row].l;
  uint per = max(to_u32(a.z), 1u);
  uint shard = index / PRZ_VERTS, li = index % PRZ_VERTS;
  uint triangle = li / 3u;
  float slice = float(shard / per);
  uint s = shard % per;
  uint seed = to_u32(elems.rows[row].j.y);
  float spacing = a.w;

  float dirz = world_dirz();
  float along = world_along(i.z);
  float id = floor(along / spacing) + slice;
  float lattice = c.y >= 1.0 ? id - c.y * floor(id / c.y) : id;
  uint r = world_id_bits(lattice);

  vec4 pr = vec4(b.x, b.y, c.w, float(per));
  PrzS symmetric = prz_mix(prz_shard(r, s, e.x, seed, pr), prz_shard(r, s, e.y, seed, pr), e.z);
  PrzS place = prz_mix(prz_shard(r, s, 0.0, seed, pr), symmetric, e.w);
  bool even = (s & 1u) == 0u;
  float w = place.size * b.z * max(1.0 + (even ? d.w : -d.w), 0.2);

  float h7 = prz_h(r, s, seed, 7u);
  float roll = place.roll + c.z * (even ? 1.0 : -1.0) + d.x * 3.14159 * h7;
  float pitch = place.pitch + d.y * 0.5 * PI * prz_wave(k4.z, id);
  float hl = 0.5 * b.w * (1.0 - c.x), tl = b.w * c.x;
  PrzLocal local = prz_local(li, hl, tl);
  vec3 pf = prz_orient(local.pos * w, place.angle, pitch, roll);
  vec3 nf = prz_orient(local.normal, place.angle, pitch, roll);
  float la = (float(s) + 0.5) / float(per) * TAU + c.z * 0.5;
  vec3 pl = prz_orient(local.pos * w, la + 0.5 * PI, 0.0, 0.0);
  vec3 nl = prz_orient(local.normal, la + 0.5 * PI, 0.0, 0.0);
  float lens = d.z;
  float angle = mix(place.angle, la, lens);
  float radius0 = mix(place.radius, k4.w * (1.0 + 0.08 * h7), lens);

  float h1 = prz_h(r, s, seed, 11u);
  float lp = smoothstep(0.0, 1.0, clamp(k4.x * 1.6 - h1 * 0.6, 0.0, 1.0));
  float out_of_place = 1.0 - lp;
  float radius = radius0 * (1.0 + out_of_place * 2.5 * h1);
  vec3 scatter = vec3(prz_h(r, s, seed, 12u), prz_h(r, s, seed, 13u), prz_h(r, s, seed, 14u)) - 0.5;
  vec3 shatter = normalize(scatter + vec3(0.0, 0.0, 0.001)) * d.x * (1.2 + 2.0 * h7);
  float ad = id * spacing - along + mix(prz_h(r, s, seed, 8u) * spacing * 0.9, 0.0, lens) +
             out_of_place * h1 * spacing * 6.0;
  vec3 centre = vec3(i.x + cos(angle) * radius, i.y + sin(angle) * radius, frame.eye.z + dirz * ad) + shatter;
  // The glitch comes before the keep-out, so that a glitched shard still stays past it.
  vec4 glitch = prz_glitch(row, r, s, centre.y, w);
  centre += glitch.xyz;
  float near_k = 1.0;
  if (l.z > 0.0) {
    float limit = l.z + (hl + tl) * w + w;
    float depth = dirz * (centre.z - frame.eye.z);
    near_k = sstep(limit, limit + max(spacing, 0.05), depth);
    centre.z = frame.eye.z + dirz * max(depth, limit);
  }
  vec3 world = centre + mix(pf, pl, lens);
  vec3 normal = normalize(mix(nf, nl, lens) + vec3(0.0, 0.0, 1e-6));
  return PrzVert(frame.vp * vec4(world, 1.0), world, normal, centre, prz_uv(triangle, li % 3u),
                 dirz * (world.z - frame.eye.z), lp * near_k, triangle < 12u ? 0u : 1u, prz_h(r, s, seed, 15u),
                 glitch.w);
}

// Thin film over three colours: the first to the second, the second to the third, the third back to the first.
vec3 prz_ramp(float t, vec3 c0, vec3 c1, vec3 c2) {
  float x = fract(t) * 3.0;
  if (x < 1.0) return mix(c0, c1, smoothstep(0.0, 1.0, x));
  if (x < 2.0) return mix(c1, c2, smoothstep(0.0, 1.0, x - 1.0));
  return mix(c2, c0, smoothstep(0.0, 1.0, x - 2.0));
}

// Distance to the nearest edge of a body face or a tip, in face units.
float prz_edge(vec2 uv, uint part) {
  if (part == 0u) return min(min(uv.x, 1.0 - uv.x), min(uv.y, 1.0 - uv.y));
  return min(uv.y, min(uv.x - 0.5 * uv.y, 1.0 - 0.5 * uv.y - uv.x));
}

// The glass's light at a surface point. `px` and `cw`: the screen footprints of the edge distance and of uv.x.
vec3 prz_shade(uint row, vec3 world, vec3 normal, vec2 uv, float ahead, float assembly, uint part, float hue,
               float drive, float px, float cw) {
  vec4 a = elems.rows[row].a, f = elems.rows[row].f, g = elems.rows[row].g, h = elems.rows[row].h;
  vec4 i = elems.rows[row].i, j = elems.rows[row].j, l = elems.rows[row].l, o = elems.rows[row].o;
  vec3 n = normalize(normal);
  vec3 v = normalize(frame.eye.xyz - world);
  float ndv = abs(dot(n, v));
  float fres = (1.0 - ndv) * (1.0 - ndv) * (1.0 - ndv);
  float ed = prz_edge(uv, part);
  float ew = f.w;
  // The chromatic split widens at grazing angles and when the shard is glitched.
  float off = (j.z * (1.0 - ndv) * 1.5 + o.z * drive * 3.0) * ew;
  float lm = 1.0 - sstep(ew, ew + 1.5 * px, ed);
  float lo = 1.0 - sstep(ew + off, ew + off + 1.5 * px, ed);
  vec3 edge = (f.rgb * lm + h.rgb * (lo - lm) * 0.8) * j.x;
  vec3 film = prz_ramp(l.x * (1.0 - ndv) + hue, f.rgb, g.rgb, h.rgb) * g.w * (0.1 + 0.9 * fres);
  float core = part == 0u ? 1.0 - sstep(0.02, 0.02 + 1.5 * cw, abs(uv.x - 0.5)) : 0.0;
  vec3 col = edge + film + g.rgb * g.w * 1.5 * core + h.rgb * fres * h.w * (part == 1u ? 1.0 : 0.6) + g.rgb * l.y;
  float total = a.y * a.w;
  float ds = clamp(ahead / total, 0.0, 1.0);
  float weight = mix(1.0 - 0.75 * ds, 0.25 + 0.75 * ds, j.w);
  float fade = 1.0 - sstep(i.w * total, total, ahead);
  return col * weight * fade * elems.rows[row].k.y * assembly;
}

#if defined(vs_prism) || defined(fs_prism)
#ifdef vs_prism
#define VARYING out
#else
#define VARYING in
#endif
layout(location = 0) VARYING vec2 v_prz_uv;
layout(location = 1) VARYING vec3 v_prz_world;
layout(location = 2) VARYING vec3 v_prz_normal;
layout(location = 3) VARYING float v_prz_ahead;
layout(location = 4) flat VARYING float v_prz_assembly;
layout(location = 5) flat VARYING uint v_prz_part;
layout(location = 6) flat VARYING uint v_prz_row;
layout(location = 7) flat VARYING float v_prz_hue;
layout(location = 8) flat VARYING float v_prz_drive;
#undef VARYING
#endif

#ifdef vs_prism
void vs_prism() {
  uint row = elem_at(float(gl_InstanceIndex));
  PrzVert v = prz_vertex(uint(gl_VertexIndex), row);
  gl_Position = v.clip;
  v_prz_uv = v.uv;
  v_prz_world = v.world;
  v_prz_normal = v.normal;
  v_prz_ahead = v.ahead;
  v_prz_assembly = v.assembly;
  v_prz_part = v.part;
  v_prz_row = row;
  v_prz_hue = v.hue;
  v_prz_drive = v.drive;
}
#endif

#ifdef fs_prism
layout(location = 0) out vec4 out_color;

void fs_prism() {
  float px = max(fwidth(prz_edge(v_prz_uv, v_prz_part)), 1e-5);
  float cw = max(fwidth(v_prz_uv.x), 1e-5);
  out_color = vec4(prz_shade(v_prz_row, v_prz_world, v_prz_normal, v_prz_uv, v_prz_ahead, v_prz_assembly, v_prz_part,
                             v_prz_hue, v_prz_drive, px, cw),
                   0.0);
}
#endif
