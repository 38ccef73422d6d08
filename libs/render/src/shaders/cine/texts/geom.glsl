// Cinematic geometry: generative worlds (GPU displaced or CPU instanced), the floor and the
// sky background, models, shadows and wire. Each entry point is compiled with a define that
// names it `main`; its stage inputs and outputs sit under that define.

// Group 1 "cine io" as the geometry programs read it: the key light's shadow
// map and the material's textures, uniform and sampler.
layout(set = 1, binding = 3) uniform texture2D io_shadow;
layout(set = 1, binding = 4) uniform samplerShadow io_compare;
layout(set = 1, binding = 8) uniform texture2D io_normal;
layout(set = 1, binding = 9) uniform texture2D io_occlusion;
layout(set = 1, binding = 10) uniform texture2D io_emissive;
layout(set = 1, binding = 11, std140) uniform MaterialBlock { vec4 rows[5]; } material;
layout(set = 1, binding = 12) uniform sampler io_material_s;

const float CLEAR = 2.5;  // keep-out distance in front of the lens

const int K_TERRAIN = 0, K_CRYSTALS = 1, K_GROWTH = 2, K_TUNNEL = 3, K_CITY = 4, K_BLOB = 5, K_PILLARS = 6,
          K_FLOOR = 7, K_OCEAN = 8, K_RIBBONS = 9, K_LATTICE = 10, K_MONOLITHS = 11, K_RINGS = 12;

struct GVertex {
  vec3 pos;
  vec3 normal;
};

struct GInst {
  mat4 m;    // instance matrix, mesh to element space
  vec4 col;  // tint; w = emissive share
  vec4 prm;  // element row, instance seed, build order, extra
};

int world_kind(uint row) { return to_i32(roundEven(elems.rows[row].a.x)); }

// ---- Displacement ----
float terrain_height(uint row, float x, float z) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b;
  float size = a.z, height = a.w, detail = b.x, flow = b.y, lift = b.z;
  float s = 0.1 * (0.4 + 1.6 * detail) * 20.0 / max(size, 1.0);
  float ridge = 1.0 - abs(fbm(vec3(x * s, 0.37 * a.y, (z - flow) * s), 5));
  float valley = 0.3 + 0.7 * sstep(0.02 * size, 0.3 * size, abs(x));
  return height * ridge * ridge * 1.3 * valley +
         lift * ridge * (0.5 + 0.5 * sin(0.35 * length(vec2(x, z)) - 3.0 * frame.eye.w));
}

float swell_wave(float d) {
  float s = 0.5 + 0.5 * sin(d);
  return 2.0 * s * s - 1.0;
}

float ocean_height(uint row, float x, float z) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b;
  float size = a.z, seed = a.y, t = frame.eye.w;
  float k = 6.2832 / max(0.18 * size, 0.5);
  vec2 q = vec2(x, z - b.y);
  float h = swell_wave(dot(q, vec2(0.2, 0.98)) * k + 0.8 * t) +
            0.45 * swell_wave(dot(q, vec2(-0.55, 0.83)) * 1.7 * k + 1.1 * t + seed) +
            0.22 * swell_wave(dot(q, vec2(0.9, 0.43)) * 3.1 * k + 1.9 * t + 2.0 * seed);
  float s = 0.12 * (0.5 + b.x) * 20.0 / max(size, 1.0);
  h += 0.7 * fbm(vec3(q.x * s, 0.05 * t, q.y * s), 4);
  float swell = 1.0 + b.z * (0.6 + 0.4 * sin(0.2 * length(vec2(x, z)) - 2.0 * t));
  return a.w * 0.4 * h * swell;
}

vec3 tunnel_point(uint row, vec3 pos) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b;
  float z = 20.0 - 220.0 * pos.z;
  float angle = atan(pos.y, pos.x) + b.w * z * 0.02;
  float n = fbm(vec3(1.5 * cos(angle), 1.5 * sin(angle), (z - b.y) * 0.08 * (0.5 + b.x)), 4);
  float r = a.z * (1.0 + 0.3 * a.w * n) * (1.0 - 0.05 * b.z * sin(0.3 * z + 4.0 * frame.eye.w));
  return vec3(r * cos(angle), r * sin(angle), z);
}

vec3 ring_point(uint row, vec3 pos, float seed) {
  vec4 a = elems.rows[row].a;
  if (a.w == 0.0) return pos;
  float angle = atan(pos.y, pos.x);
  vec3 c = vec3(cos(angle), sin(angle), 0.0);
  return c * (1.0 + a.w * fbm(vec3(1.5 * c.xy, 0.37 * seed + a.y), 3)) + (pos - c);
}

vec3 ribbon_centre(uint row, float u, float s) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b;
  float len = a.z, height = a.w;
  float ph = 0.15 * b.y + 37.0 * s;
  float f1 = 1.5 + 2.5 * fract(13.7 * s), f2 = 1.0 + 2.0 * fract(7.31 * s);
  float amp = len * (0.12 + 0.12 * fract(3.9 * s));
  return vec3(sin(u * f1 * PI + ph) * amp,
              height * (0.25 + 0.75 * fract(5.3 * s)) + sin(u * f2 * PI + 1.3 * ph) * height * 0.35 * (1.0 + b.z),
              -u * len - 0.15 * len);
}

vec3 ribbon_point(uint row, vec3 pos, float s) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b;
  float u = pos.x;
  vec3 c = ribbon_centre(row, u, s);
  vec3 tangent = normalize(ribbon_centre(row, u + 0.01, s) - c);
  vec3 up = abs(tangent.y) > 0.99 ? vec3(1.0, 0.0, 0.0) : vec3(0.0, 1.0, 0.0);
  vec3 side = normalize(cross(tangent, up));
  float turn = u * (2.0 + 3.0 * fract(2.7 * s)) + 0.5 * (0.15 * b.y + 37.0 * s) + b.w;
  side = side * cos(turn) + cross(tangent, side) * sin(turn);
  float width = 0.035 * a.z * (0.6 + 0.8 * fract(11.3 * s)) * (0.5 + b.x);
  return c + side * pos.z * width;
}

vec3 blob_point(uint row, vec3 pos) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b;
  vec3 n = normalize(pos);
  float w = fbm(n * (1.0 + 3.0 * b.x) + vec3(0.0, 0.3 * b.y, 0.21 * b.y), 4);
  return n * 0.4 * a.z * (1.0 + 0.6 * a.w * w) * (1.0 + 0.12 * b.z * frame.au.y);
}

vec3 deform(int kind, uint row, vec3 pos, float seed) {
  float size = elems.rows[row].a.z;
  if (kind == K_TERRAIN) {
    vec2 xz = pos.xz * size;
    return vec3(xz.x, terrain_height(row, xz.x, xz.y), xz.y);
  }
  if (kind == K_OCEAN) {
    vec2 xz = pos.xz * size;
    return vec3(xz.x, ocean_height(row, xz.x, xz.y), xz.y);
  }
  if (kind == K_TUNNEL) return tunnel_point(row, pos);
  if (kind == K_RINGS) return ring_point(row, pos, seed);
  if (kind == K_RIBBONS) return ribbon_point(row, pos, seed);
  if (kind == K_BLOB) return blob_point(row, pos);
  return pos;
}

bool displaced(int kind) {
  return kind == K_TERRAIN || kind == K_TUNNEL || kind == K_BLOB || kind == K_OCEAN || kind == K_RIBBONS;
}

// The instance matrix after streaming: city, lattice and monoliths move
// toward the camera and wrap within one period of the element's size.
mat4 streamed(int kind, uint row, mat4 m) {
  if (kind != K_CITY && kind != K_LATTICE && kind != K_MONOLITHS) return m;
  float size = elems.rows[row].a.z;
  if (size <= 0.0) return m;
  float z = m[3].z + elems.rows[row].b.y;
  m[3].z = z - floor((z + 0.5 * size) / size) * size;
  return m;
}

// A growth instance's mesh point at its build state.
vec3 grown(int kind, uint row, GInst inst, vec3 pos) {
  if (kind != K_GROWTH) return pos;
  float grow = clamp((elems.rows[row].e.y - inst.prm.z) / 0.05, 0.0, 1.0);
  float wide = 0.3 + 0.7 * grow;
  return vec3(pos.x * wide, pos.y * grow, pos.z * wide);
}

// World position of mesh point `pos` of an instance (with `m` already streamed).
vec3 instance_pos(int kind, uint row, GInst inst, vec3 pos) {
  vec3 local = deform(kind, row, grown(kind, row, inst, pos), inst.prm.y);
  return (elems.rows[row].m * (inst.m * vec4(local, 1.0))).xyz;
}

vec3 instance_normal(int kind, uint row, GInst inst, GVertex v, vec3 world) {
  vec3 mesh_normal = normalize(mat3(elems.rows[row].m * inst.m) * v.normal);
  if (!displaced(kind)) return mesh_normal;
  vec3 axis = abs(v.normal.x) > 0.9 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
  vec3 t1 = normalize(cross(v.normal, axis));
  vec3 t2 = cross(v.normal, t1);
  float eps = (kind == K_BLOB || kind == K_RIBBONS) ? 0.004 : 0.002;
  vec3 n = normalize(cross(instance_pos(kind, row, inst, v.pos + t1 * eps) - world,
                           instance_pos(kind, row, inst, v.pos + t2 * eps) - world));
  return dot(n, mesh_normal) < 0.0 ? -n : n;
}

// ---- Lighting, shared with the model programs ----
vec3 shade_ao(vec3 p, vec3 n, vec3 base, float metallic, float roughness, float ao) {
  vec3 v = normalize(frame.eye.xyz - p);
  float nv = max(dot(n, v), 0.001);
  float alpha = max(roughness * roughness, 0.002);
  vec3 f0 = mix(vec3(0.04), base, metallic);
  vec3 color = vec3(0.0);
  for (uint i = 0u; i < light_count(); ++i) {
    vec3 l;
    vec3 radiance = light_in(i, p, l) * rim_gate(i, n, v);
    float nl = dot(n, l);
    if (nl <= 0.0) continue;
    if (frame.lights[i].ex.x > 0.5) radiance *= shadow_at(p + 0.02 * n, io_shadow, io_compare);
    vec3 h = normalize(l + v);
    vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
    vec3 specular = ggx(n, h, alpha) * smith(nv, nl, alpha) * fresnel / (4.0 * nv * nl + 0.0001);
    vec3 diffuse = (1.0 - fresnel) * (1.0 - metallic) * base / PI;
    color += (diffuse + specular) * radiance * nl;
  }
  vec3 r = reflect(-v, n);
  vec3 e = env_brdf(f0, roughness, nv);
  if (env_on()) {
    color += env_spec(r, roughness) * e * ao + env_diffuse(n) * base * (1.0 - metallic) * (1.0 - e) * ao;
  } else {
    color += (0.8 * sky(r, roughness) + studio_env(p, r, roughness)) * e * ao +
             0.5 * sky(n, 1.0) * base * (1.0 - metallic) * (1.0 - e) * ao;
  }
  return color + base * frame.fogc.rgb * 0.15 * (1.0 + frame.fog2.y) * ao;
}

vec3 shade(vec3 p, vec3 n, vec3 base, float metallic, float roughness) {
  return shade_ao(p, n, base, metallic, roughness, 1.0);
}

// One pixel at `p` in world units.
float pixel_footprint(vec3 p) { return distance(p, frame.eye.xyz) * 2.0 * frame.cam.z / frame.res.y; }

// Antialiased lines at every integer of x, without derivatives so that it
// holds inside per-element branches; `scale` is x per world unit.
float line(float x, float width, float scale, float footprint) {
  float w = footprint * scale * 1.5 + width;
  return sstep(w, 0.0, 0.5 - abs(fract(x) - 0.5)) * min(1.0, 0.5 / max(w, 0.0001));
}

// ---- World and floor shading ----
struct Surface {
  vec3 base;
  float metallic;
  float roughness;
  vec3 emission;
};

vec3 desaturate(vec3 c, float share, float level) { return mix(c, vec3(lum(c)), share) * level; }

bool keeps_clear(int kind) {
  return kind == K_CRYSTALS || kind == K_GROWTH || kind == K_CITY || kind == K_PILLARS || kind == K_RIBBONS ||
         kind == K_LATTICE || kind == K_MONOLITHS;
}

// Whether a pixel of a surface this far from the eye survives the ordered
// dither that fades surfaces out in front of the lens.
bool kept(vec2 pixel, float dist) {
  float keep = smoothstep(0.35 * CLEAR, CLEAR, dist);
  uvec2 at = uvec2(clamp(pixel, vec2(0.0), vec2(1.0e9)));
  return keep >= (float(hash2u(at.x, at.y) & 255u) + 0.5) / 256.0;
}

void shade_floor(vec3 p, inout Surface s, inout vec3 n, float px) {
  float kick = frame.au.x;
  n = floor_normal(p);
  vec4 tile = floor_tile(p);
  s.base = frame.flrc.rgb;
  s.roughness = frame.flr.y;
  s.metallic = 0.0;
  if (frame.flr2.x > 0.0) {
    float grid = max(line(p.x / 2.0, 0.0, 0.5, px), line(p.z / 2.0, 0.0, 0.5, px));
    s.emission += frame.sky1.rgb * frame.flr2.x * grid * 0.6 * (0.6 + 0.6 * kick);
  }
  float patch_share = frame.pd.y;
  if (patch_share > 0.0) {
    s.base *= (1.0 - 0.85 * tile.x * patch_share) * (1.0 - 0.85 * tile.z);
    s.roughness = mix(s.roughness, mix(0.7, s.roughness, tile.y), patch_share);
    s.roughness = mix(s.roughness, 0.9, tile.z * (1.0 - tile.y));
  }
  float lw = frame.flr3.x;
  if (lw <= 0.0 || abs(p.x) >= lw + 0.3) return;
  float len = max(frame.flr3.w, 1e-3), hw = lw / 2.0;
  float seams = max(line(p.z / len, 0.025 / len, 1.0 / len, px), line(p.x / hw, 0.025 / hw, 1.0 / hw, px));
  float wet = hash3f(vec3(floor(p.x / hw), floor(p.z / len), 3.0));
  vec3 lc = mix(vec3(1.0), by_largest(frame.sky1.rgb), 0.8);
  float ax = abs(p.x);
  float shape = 0.6 * exp(-26.0 * ax) + exp(-14.0 * abs(ax - lw));
  float dash = 1.0 - smoothstep(0.0, 0.06, abs(fract(p.z / (6.0 * len) + fract(frame.jit.w)) - 0.5));
  s.emission += lc * frame.flr3.y * shape *
                (0.22 * (0.7 + 0.5 * kick) + dash * (0.15 + 0.6 * max(frame.flr2.y - 1.0, 0.0)));
  if (ax <= lw) {
    s.base *= (1.0 - 0.6 * seams) * (0.8 + 0.4 * wet);
    s.roughness = clamp(s.roughness * (0.6 + 0.9 * wet), 0.02, 1.0);
  }
}

// The colour and emission of one world kind at a fragment.
void shade_world(int kind, uint row, vec3 p, vec3 n, vec3 obj, float h, vec3 loc, vec4 col, vec4 prm, float px,
                 inout Surface s) {
  vec4 a = elems.rows[row].a, b = elems.rows[row].b, c = elems.rows[row].c, d = elems.rows[row].d;
  vec3 accent = d.rgb;
  float glow = c.w, seed = a.y, flow = b.y, t = frame.eye.w, kick = frame.au.x, share = col.w;
  vec3 v = normalize(frame.eye.xyz - p);
  float height_above = p.y - elems.rows[row].m[3].y;
  if (kind == K_TERRAIN) {
    float contour = line(1.2 * height_above, 0.0, 1.2, px) * (0.4 + 0.6 * smoothstep(0.3, 0.9, 1.0 - n.y));
    s.emission = accent * glow * (0.9 * contour + 0.04) * sstep(0.0, 0.5 * a.w + 0.01, height_above);
    s.base = mix(s.base, 0.15 * accent, 0.3 * sstep(0.0, a.w, height_above));
  } else if (kind == K_CRYSTALS) {
    float rim = pow(1.0 - abs(dot(n, v)), 3.0);
    float core = 0.25 + 0.75 * smoothstep(0.0, 1.0, h);
    s.emission = mix(s.base, accent, 0.5 + 0.5 * sin(7.0 * seed)) * glow * share * (1.4 * rim + 0.12 * core);
    s.emission *= 1.0 - 0.6 * (1.0 - rim) * (1.0 - core);
    s.base = desaturate(s.base, 0.6, 0.3);
  } else if (kind == K_GROWTH) {
    float tip = smoothstep(0.6, 1.0, h) * prm.w;
    s.emission = accent * glow * (2.5 * tip + 0.03) * share;
    s.base = desaturate(s.base, 0.5, 0.4);
  } else if (kind == K_TUNNEL) {
    float z = p.z - flow;
    float ring = line(0.12 * z + seed, 0.01, 0.12, px);
    float seam = 0.25 * line(atan(p.y, p.x) / TAU * 12.0, 0.0, 12.0 / (TAU * max(a.z, 1e-3)), px);
    s.emission = mix(accent, 2.0 * s.base, 0.3) * glow * (ring + seam) * (0.6 + 0.8 * kick);
  } else if (kind == K_RINGS) {
    s.emission = s.base * glow;
  } else if (kind == K_CITY) {
    float u = abs(n.z) > 0.5 ? obj.x : obj.z;
    vec3 cell = vec3(floor(1.4 * u), floor(2.2 * obj.y), 31.0 * seed);
    float lit = hash3f(cell + 3.0 * n) >= 0.62 ? 1.0 : 0.0;
    float window = sstep(0.42, 0.3, abs(fract(1.4 * u) - 0.5)) * sstep(0.38, 0.25, abs(fract(2.2 * obj.y) - 0.5));
    vec3 tone = mix(accent, mix(vec3(1.0, 0.85, 0.6), c.rgb, 0.3), hash3f(cell + 9.0));
    s.emission = abs(n.y) > 0.5 ? vec3(0.0) : tone * window * lit * glow * 1.4;
    s.emission += accent * glow * line(0.25 * obj.y + 0.5, 0.0, 0.25, px) * 0.4 * share;
    s.base *= 0.35;
  } else if (kind == K_PILLARS) {
    float band = line(6.0 * h, 0.0, 0.6, px) * sstep(0.35, 0.0, h) + smoothstep(0.985, 1.0, h);
    s.emission = accent * glow * 1.5 * band * share;
  } else if (kind == K_OCEAN) {
    float level = height_above / max(0.4 * a.w, 0.01);
    float crest = smoothstep(1.3, 1.95, level) * (0.25 + 0.75 * smoothstep(0.75, 0.97, 1.0 - n.y));
    float glint = smoothstep(0.9, 0.99, hash3f(floor(9.0 * p) + floor(4.0 * t)));
    s.emission = accent * glow * (1.1 * crest + 1.2 * glint * crest + 0.01);
    s.base = mix(mix(0.15 * s.base, 0.03 * accent, 0.3), mix(0.4 * s.base, 0.08 * accent, 0.3), 0.5 * s.metallic);
  } else if (kind == K_RIBBONS) {
    float u = loc.x, across = abs(loc.z);
    float edge = smoothstep(0.3, 0.5, across);
    float band = 0.5 + 0.5 * sin(18.0 * u - 1.6 * t + 6.0 * seed);
    float fade = sstep(0.5, 0.35, abs(u));
    s.emission = mix(1.5 * s.base, accent, band) * glow * (0.06 + 1.1 * edge + 0.15 * band) * fade * share;
    s.base = desaturate(s.base, 0.6, 0.3);
  } else if (kind == K_LATTICE) {
    float pulse = smoothstep(0.96, 1.0, fract((obj.x + obj.y + obj.z - flow) * 0.04 + 0.37 * seed - 0.25 * t));
    s.emission = mix(accent, 2.0 * s.base, 0.25) * glow * (0.12 + 2.5 * pulse) * share * (0.6 + 0.6 * kick);
    s.base *= 0.4;
  } else if (kind == K_MONOLITHS) {
    float side = 1.0 - smoothstep(0.4, 0.6, abs(n.y));
    float slit = sstep(0.008, 0.0, abs(loc.y - 0.86) - 0.004);
    float seam = sstep(0.03, 0.0, abs(loc.x)) * smoothstep(0.0, 0.1, loc.y) * sstep(1.0, 0.9, loc.y);
    s.emission = accent * glow * share * side * (2.5 * slit + 1.2 * seam) +
                 accent * glow * 0.6 * smoothstep(0.985, 1.0, loc.y) * share;
    float near = 1.0 - smoothstep(6.0, 18.0, distance(p, frame.eye.xyz));
    s.base *= 1.0 - 0.92 * near;
    s.metallic *= 1.0 - near;
    s.roughness = mix(s.roughness, 1.0, near);
  }
}

// The mesh vertex and the instance, as the world and model layouts give them.
#if defined(vs_geom) || defined(vs_shadow) || defined(vs_model) || defined(vs_shadow_model)
layout(location = 0) in vec3 in_pos;
layout(location = 1) in vec3 in_normal;
layout(location = 2) in vec4 in_m0;
layout(location = 3) in vec4 in_m1;
layout(location = 4) in vec4 in_m2;
layout(location = 5) in vec4 in_m3;
layout(location = 6) in vec4 in_col;
layout(location = 7) in vec4 in_prm;

GInst instance_in() { return GInst(mat4(in_m0, in_m1, in_m2, in_m3), in_col, in_prm); }

// This vertex's instance with its streaming applied, and its element row and kind.
GInst world_instance(out uint row, out int kind) {
  GInst inst = instance_in();
  row = elem_at(inst.prm.x);
  kind = world_kind(row);
  inst.m = streamed(kind, row, inst.m);
  return inst;
}
#endif

#if defined(vs_geom) || defined(fs_geom)
#ifdef vs_geom
#define VARYING out
#else
#define VARYING in
#endif
layout(location = 0) VARYING vec3 v_world;
layout(location = 1) VARYING vec3 v_normal;
layout(location = 2) VARYING vec3 v_obj;
layout(location = 3) VARYING vec4 v_col;
layout(location = 4) flat VARYING vec4 v_prm;
layout(location = 5) VARYING float v_h;
layout(location = 6) VARYING vec3 v_loc;
#endif

#ifdef vs_geom
void vs_geom() {
  uint row;
  int kind;
  GInst inst = world_instance(row, kind);
  GVertex v = GVertex(in_pos, in_normal);
  vec3 world = instance_pos(kind, row, inst, v.pos);
  gl_Position = frame.vp * vec4(world, 1.0);
  v_world = world;
  v_normal = instance_normal(kind, row, inst, v, world);
  v_obj = (inst.m * vec4(v.pos, 1.0)).xyz;
  v_col = inst.col;
  v_prm = inst.prm;
  v_h = v.pos.y;
  v_loc = v.pos;
}
#endif

#ifdef vs_shadow
void vs_shadow() {
  uint row;
  int kind;
  GInst inst = world_instance(row, kind);
  gl_Position = frame.shadow_vp * vec4(instance_pos(kind, row, inst, in_pos), 1.0);
}
#endif

#ifdef fs_geom
layout(location = 0) out vec4 out_color;

void fs_geom() {
  uint row = elem_at(v_prm.x);
  int kind = world_kind(row);
  vec3 p = v_world;
  float dist = distance(p, frame.eye.xyz);
  if (keeps_clear(kind) && !kept(gl_FragCoord.xy, dist)) discard;
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  Surface s = Surface(elems.rows[row].c.rgb * v_col.rgb, elems.rows[row].d.w, elems.rows[row].e.x, vec3(0.0));
  float px = pixel_footprint(p);
  if (kind == K_FLOOR) {
    shade_floor(p, s, n, px);
  } else {
    shade_world(kind, row, p, n, v_obj, v_h, v_loc, v_col, v_prm, px, s);
  }
  out_color = vec4(shade(p, n, s.base, s.metallic, s.roughness) + s.emission, 1.0);
}
#endif

// ---- Eyes swarm crop ----
// A model row with lc[SWARM_ON].x > 0.5 is one floating copy of the face's
// eye region: the crop mesh cut into horizontal plates that slide in from
// alternating sides and from behind as the copy's presence rises, the skin
// fading to black toward the crop's rim, the seams glowing while plates move.
const uint SWARM_ON = 0u;    // (on, presence, plate count, plate seed)
const uint SWARM_EYES = 1u;  // (eye midpoint, first eyeball radius), model space
const uint SWARM_CROP = 2u;  // (half width, half height, feather share, slide in crop widths)
const uint SWARM_EDGE = 3u;  // (edge glow colour, 1)

bool swarm_copy(uint row) { return elems.rows[row].lc[SWARM_ON].x > 0.5; }

float swarm_plates(uint row) { return clamp(elems.rows[row].lc[SWARM_ON].z, 1.0, 32.0); }

// The plate of model-space point p (index from the crop's bottom) and how far
// it has come home, 0 away to 1 in place: a plate starts moving when the
// presence passes 0.55 × its random and is home 0.45 later.
vec2 swarm_plate(uint row, vec3 p) {
  vec4 on = elems.rows[row].lc[SWARM_ON];
  float v = clamp((p.y - elems.rows[row].lc[SWARM_EYES].y) / max(elems.rows[row].lc[SWARM_CROP].y, 1e-5) * 0.5 + 0.5,
                  0.0, 0.9999);
  float i = floor(v * swarm_plates(row));
  float r = fract(sin(i * 12.9898 + on.w * 78.233) * 43758.5453);
  return vec2(i, clamp((on.y - r * 0.55) / 0.45, 0.0, 1.0));
}

// Where the plate of p still is: odd plates come from the right, even ones
// from the left, all from four eyeball radii behind.
vec3 swarm_offset(uint row, vec3 p) {
  vec2 plate = swarm_plate(row, p);
  float k = 1.0 - plate.y;
  float ease = k * k * k;
  float side = (to_u32(plate.x) & 1u) == 1u ? 1.0 : -1.0;
  vec4 crop = elems.rows[row].lc[SWARM_CROP];
  return vec3(side * crop.w * crop.x * 2.0 * ease, 0.0, -elems.rows[row].lc[SWARM_EYES].w * 4.0 * ease);
}

// The point within the crop ellipse, in half widths and half heights.
vec2 swarm_crop_at(uint row, vec3 p) {
  vec4 eyes = elems.rows[row].lc[SWARM_EYES];
  vec4 crop = elems.rows[row].lc[SWARM_CROP];
  return vec2((p.x - eyes.x) / max(crop.x, 1e-5), (p.y - eyes.y) / max(crop.y, 1e-5));
}

// Whether the fragment at p is not drawn: its plate not yet moving, outside
// the crop ellipse, or on a piece wall of a fractured mesh.
bool swarm_dropped(uint row, vec3 p, float piece_kind) {
  return swarm_plate(row, p).y <= 0.0 || length(swarm_crop_at(row, p)) > 1.0 || piece_kind > 1.5;
}

// The shaded colour faded toward the rim, with the glow of the seams and
// the rim while the plates move.
vec3 swarm_colour(uint row, vec3 p, vec3 colour) {
  vec2 q = swarm_crop_at(row, p);
  float rho = length(q);
  float fade = clamp((1.0 - rho) / max(elems.rows[row].lc[SWARM_CROP].z, 1e-3), 0.0, 1.0);
  float fy = fract((q.y * 0.5 + 0.5) * swarm_plates(row));
  float seam = 1.0 - smoothstep(0.0, 0.07, min(fy, 1.0 - fy));
  float rim = smoothstep(0.88, 1.0, rho);
  vec3 glow = elems.rows[row].lc[SWARM_EDGE].rgb * (seam + rim) * sin(PI * swarm_plate(row, p).y);
  return colour * fade * fade + glow;
}

// ---- Sky ----
#if defined(vs_sky) || defined(fs_sky)
#ifdef vs_sky
layout(location = 0) out vec2 v_uv;

void vs_sky() {
  vec2 p = screen_corner(uint(gl_VertexIndex));
  gl_Position = vec4(2.0 * p - 1.0, 1.0, 1.0);
  v_uv = vec2(p.x, 1.0 - p.y);
}
#else
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

void fs_sky() { out_color = vec4(sky(ray_dir(v_uv), 0.0), 1.0); }
#endif
#endif

// ---- Models and wire: stand-ins of their interfaces until those programs are written ----
#if defined(vs_model) || defined(vs_shadow_model)
layout(location = 8) in vec2 in_uv;
layout(location = 9) in vec4 in_piece;
layout(location = 10) in vec4 in_wall_side;

void main() {
  GInst inst = instance_in();
  vec4 world = inst.m * vec4(in_pos + in_normal * inst.prm.x, 1.0);
  gl_Position = world + (inst.col + in_piece + in_wall_side + vec4(in_uv, 0.0, 0.0)) * 0.0;
}
#endif

#if defined(vs_wire) || defined(vs_wire_late)
layout(location = 0) in vec4 in_a;
layout(location = 1) in vec4 in_b;
layout(location = 2) in vec4 in_na;
layout(location = 3) in vec4 in_nb;
layout(location = 4) in vec4 in_s;

void main() {
  vec4 end = (gl_VertexIndex & 1) == 0 ? in_a : in_b;
  gl_Position = vec4(end.xyz, 1.0) + (in_na + in_nb + in_s) * 0.0;
}
#endif

#if defined(fs_model) || defined(fs_wire) || defined(fs_wire_glow)
layout(location = 0) out vec4 out_color;

void main() {
  vec2 uv = gl_FragCoord.xy * frame.res.zw;
  vec4 sum = texture(sampler2D(io_normal, io_material_s), uv) + texture(sampler2D(io_occlusion, io_material_s), uv) +
             texture(sampler2D(io_emissive, io_material_s), uv) + material.rows[0];
  out_color = sum * 0.0;
}
#endif