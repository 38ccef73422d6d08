// Cinematic geometry: generative worlds (GPU displaced or CPU instanced), the floor and the
// sky background, models, shadows and wire. Each entry point is compiled with a define that
// names it `main`; its stage inputs and outputs sit under that define.

// Group 1 "cine io" as the geometry programs read it: the key light's shadow
// map and the material's textures, uniform and sampler.
layout(set = 1, binding = 0) uniform texture2D tex_base;    // base colour (of a face: its scan)
layout(set = 1, binding = 1) uniform texture2D tex_mr;      // metallic (blue) and roughness (green)
layout(set = 1, binding = 3) uniform texture2D io_shadow;
layout(set = 1, binding = 4) uniform samplerShadow io_compare;
layout(set = 1, binding = 5) uniform texture2D tex_normal;  // face skin normal map, also a gear part's
layout(set = 1, binding = 6) uniform texture2D tex_ao;      // face cavity map (red)
layout(set = 1, binding = 7) uniform texture2D tex_glow;    // the cage's blurred light on the skin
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

// A face row firing lasers fills its laser slots from lc[0] on as well, and
// then always carries its crack heal time (above 0) in lc[29]; a copy's lc
// holds only the four rows above.
bool swarm_copy(uint row) {
  return elems.rows[row].lc[SWARM_ON].x > 0.5 && !(elems.rows[row].lc[29].x > 0.0);
}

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

// ---- Head rig of a face row ----
// Weight of the head rig at model point p: 1 on the head, 0 on the shoulders,
// blended through the neck.
float rig_weight(uint row, vec3 p) {
  vec4 f = elems.rows[row].f, g = elems.rows[row].g, i = elems.rows[row].i;
  vec3 d = p - f.xyz;
  float s = dot(d, normalize(vec3(0.0, 1.0, i.z)));
  float side = 1.0 - smoothstep(i.x, i.y, abs(d.x));
  float span = g.w - g.z;
  return smoothstep(g.z, g.w, s) * max(smoothstep(g.w, g.w + span, s), side);
}

// The head turn at weight w: roll about z, then pitch about x, then yaw about y.
mat3 rig_rot(uint row, float w) {
  float roll = elems.rows[row].n.x * w, pitch = -elems.rows[row].g.y * w, yaw = elems.rows[row].g.x * w;
  mat3 rz = mat3(cos(roll), sin(roll), 0.0, -sin(roll), cos(roll), 0.0, 0.0, 0.0, 1.0);
  mat3 rx = mat3(1.0, 0.0, 0.0, 0.0, cos(pitch), sin(pitch), 0.0, -sin(pitch), cos(pitch));
  mat3 ry = mat3(cos(yaw), 0.0, -sin(yaw), 0.0, 1.0, 0.0, sin(yaw), 0.0, cos(yaw));
  return ry * rx * rz;
}

bool rig_on(uint row) { return elems.rows[row].f.w > 0.5; }

// The head rig applied to an already deformed point; the wire and the eyes
// add their piece's ride themselves.
vec3 rig_pos(uint row, vec3 p) {
  if (!rig_on(row)) return p;
  vec3 pivot = elems.rows[row].f.xyz;
  float w = rig_weight(row, p);
  return pivot + rig_rot(row, w) * (p - pivot) + vec3(0.0, 0.0, elems.rows[row].n.y * w);
}

// ---- Fractured pieces and their deformers ----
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

// The lid fold of the eye program, which the module joins after this text.
struct Lid {
  vec3 pos;
  vec3 normal;
};
Lid eye_lid(uint face, vec3 p, vec3 n);
float eye_socket(uint face, vec3 p);

// ---- Face wire: the cage, rays, rings, sparks, bursts and lasers as screen quads ----
const int WK_SEGMENT = 0, WK_DOT = 1, WK_RAY = 2, WK_RING = 3, WK_SPARK = 4, WK_BURST = 5, WK_LASER = 6;
const float REGION_EYES = 1.0, REGION_LIPS = 2.0, REGION_NECK = 3.0, REGION_TEMPLES = 4.0, REGION_CHIN = 5.0;
const float RED_SHARE_ADD = 0.12;

struct WIn {
  vec4 a, b, na, nb, s;
};

struct WireEnd {
  vec4 clip;
  vec2 px;
  vec2 hw;    // drawn half width in pixels, coverage scale
  vec3 loc;   // model-space point
  vec3 normal;
  vec3 world;
  vec4 fx;    // kind, tint, gain, chroma split in pixels
  float geo;  // surface distance from the nose, or the place along a laser
};

float wire_region(float w) { return floor(w / 16.0 + 0.001); }
float wire_distance(float w) { return w - 16.0 * wire_region(w); }
float wire_h(uint row) { return max(elems.rows[row].t.w, 0.001); }
vec3 wire_nose(uint row) { return elems.rows[row].u.xyz; }
float wire_beat() { return frame.jit.w; }

// The region the cycle picks at step k: eyes, lips, temples, neck, chin.
float region_cycle(float k) {
  const float order[5] = float[5](REGION_EYES, REGION_LIPS, REGION_TEMPLES, REGION_NECK, REGION_CHIN);
  return order[to_u32(trem(max(k, 0.0), 5.0))];
}

float wire_dissolve(uint row, float region) {
  vec4 s = elems.rows[row].s;
  if (s.x <= 0.0) return 0.0;
  float x = wire_beat() / 4.0 / max(s.y, 1e-3), u = fract(x);
  if (region_cycle(floor(x)) != region) return 0.0;
  return smoothstep(0.0, 0.35, u) * (1.0 - smoothstep(0.55, 1.0, u)) * min(s.x, 1.0);
}

float wire_grow(uint row, float dist) {
  float bars = elems.rows[row].s.z;
  if (bars <= 0.0) return 1.0;
  float h = wire_h(row), radius = 3.0 * fract(wire_beat() / 4.0 / bars) * h;
  return 1.0 - smoothstep(radius - 0.02 * h, radius, dist);
}

vec3 wire_world(uint row, vec3 p) { return (elems.rows[row].m * vec4(rig_pos(row, p), 1.0)).xyz; }
vec3 wire_lifted(uint row, vec3 p, vec3 n) { return wire_world(row, p + n * elems.rows[row].h.w); }
float seed_key(float seed) { return floor(seed * 65535.0); }

// ---- Grid program: level meters on the face, driven by the song's bands ----
// (visibility, accent) of meter `mode` at mirrored head coordinates (x, y) and
// surface distance g, on levels (kick, bass, energy, high) and mid.
vec2 grid_meter_at(int mode, float x, float y, float g, vec4 levels, float mid) {
  if (mode == 2) {
    bool shown = (y + 0.5) <= levels.z || (0.5 - y) / 0.8 <= levels.w;
    return vec2(shown ? 1.0 : 0.0, smoothstep(0.65, 0.9, max(levels.z, levels.w)));
  }
  float level = levels.z, fill = 0.0;
  if (mode == 0) {
    level = y < -0.08 ? levels.y : (y < 0.1 ? mid : levels.w);
    fill = 1.0 - x / 0.55;
  } else if (mode == 1) {
    level = max(levels.x, levels.y);
    fill = 1.0 - g / 1.4;
  }
  return vec2(1.0 - smoothstep(level - 0.015, level + 0.015, fill), smoothstep(0.65, 0.9, level));
}

uint grid_cell(vec2 p, float size) {
  vec2 c = floor(p / size) + 4096.0;
  return hash_u(uint(to_i32(c.x)) ^ hash_u(uint(to_i32(c.y)) + 0x9e3779b9u));
}

// The step's mode: -1 no meter, 3 the full cage, else 0..2.
int grid_step_mode(float si, float n, bool accent_mode) {
  if (accent_mode) {
    float cycle = floor(si / n);
    float at = floor(hash1(to_u32(cycle * 13.0 + 5.0)) * max(n / 3.0, 1.0));
    return si - cycle * n == at ? 3 : -1;
  }
  if (trem(si, n) == 0.0) return 3;
  return int(floor(hash1(to_u32(7.0 * si + 3.0)) * 3.0));
}

// One step's (visible, accent) at phase `phase` of the step (0..1).
vec2 grid_step(float si, float phase, vec2 sp, float g, vec4 levels, float mid, float n, bool accent_mode,
               float beat) {
  int mode = grid_step_mode(si, n, accent_mode);
  if (mode < 0) return vec2(0.0);
  vec2 m = grid_meter_at(mode, abs(sp.x), sp.y, g, levels, mid);
  if (mode == 3) {
    float front = mix(-0.8, 1.1, clamp(2.0 * phase, 0.0, 1.0));
    float band = (sp.y + 0.35 * sp.x - front) / 0.14;
    return vec2(m.x * exp(-band * band), m.y);
  }
  uint cell = grid_cell(sp, 0.16);
  float offset = 2.0 * hash1(cell);
  float slot = floor((beat - offset) / 2.0);
  float into = beat - offset - 2.0 * slot;
  float dens = 0.55 * smoothstep(0.05, 0.7, levels.z);
  uint key = hash2u(cell ^ 0x51u, uint(to_i32(slot)));
  float hold = 1.0 + 0.9 * hash1(key);
  float shown = hash1(hash_u(key ^ 0xa5u)) < dens ? 1.0 : 0.0;
  float patch_in = smoothstep(0.0, 0.35, into) * (1.0 - smoothstep(hold - 0.35, hold, into));
  return vec2(m.x * shown * patch_in, m.y);
}

// The face effects program at model point loc with surface distance dist, at
// beat `beat` with levels (kick, bass, energy, high) and mid: (visible, accent).
vec2 grid_program(uint row, vec3 loc, float dist, float beat, vec4 levels, float mid) {
  vec4 q = elems.rows[row].q;
  if (q.x <= 0.0) return vec2(1.0, 0.0);
  float h = wire_h(row);
  vec3 nose = wire_nose(row);
  vec2 sp = vec2(loc.x - nose.x, loc.y - nose.y) / h;
  float g = dist / h;
  float bars = max(q.y, 0.25);
  float t = beat / 4.0 / bars, si = floor(t) + 100000.0;
  float n = max(abs(q.z), 1.0);
  bool accent_mode = q.z < 0.0;
  vec2 now = grid_step(si, fract(t), sp, g, levels, mid, n, accent_mode, beat);
  vec2 before = grid_step(si - 1.0, 1.0, sp, g, levels, mid, n, accent_mode, beat);
  vec2 mixed = mix(before, now, smoothstep(0.0, 0.25 / bars, fract(t)));
  uint cell = grid_cell(sp + vec2(0.05, 0.03), 0.11);
  float k = floor(beat);
  float fade = smoothstep(0.0, 0.25, fract(beat));
  float alpha = 0.15 + 0.85 * mix(hash1(hash2u(cell, uint(to_i32(k - 1.0)))), hash1(hash2u(cell, uint(to_i32(k)))), fade);
  float visible = mixed.x * smoothstep(q.w, q.w + 0.08, levels.z) * alpha;
  float amt = min(q.x, 1.0);
  return vec2(mix(1.0, visible, amt), mixed.y * amt);
}

// ---- Wire palette ----
vec3 grey_turn(vec3 c, float angle) {
  vec3 k = vec3(0.57735027);
  return c * cos(angle) + cross(k, c) * sin(angle) + k * dot(k, c) * (1.0 - cos(angle));
}

float red_share(vec3 c) { return c.r <= 0.0 ? 0.0 : (c.r - max(c.g, c.b)) / c.r; }

// Desaturates c toward its luminance, just enough to bring its red share to `cap`.
vec3 red_capped(vec3 c, float cap) {
  if (red_share(c) <= cap) return c;
  vec3 grey = vec3(lum(c));
  float lo = 0.0, hi = 1.0;
  for (int i = 0; i < 12; ++i) {
    float mid = 0.5 * (lo + hi);
    if (red_share(mix(c, grey, mid)) > cap) lo = mid; else hi = mid;
  }
  return mix(c, grey, hi);
}

vec3 palette_slot(uint row, uint i) {
  vec3 wire = elems.rows[row].l.rgb, accent = elems.rows[row].d.rgb;
  vec3 bass = elems.rows[row].w[12].rgb, mid = elems.rows[row].w[13].rgb;
  vec3 c = wire;
  if (i == 1u) c = accent;
  else if (i == 2u) c = grey_turn(wire, 0.6);
  else if (i == 3u) c = grey_turn(accent, -0.6);
  else if (i == 4u) c = bass.r + bass.g + bass.b <= 0.02 ? accent : bass;
  else if (i == 5u) c = mid.r + mid.g + mid.b <= 0.02 ? grey_turn(wire, -0.6) : mid;
  c = max(c - 0.6 * min(c.r, min(c.g, c.b)), 0.0);
  c *= 0.85 / max(max(c.r, max(c.g, c.b)), 1e-4);
  return red_capped(c, red_share(wire) + RED_SHARE_ADD);
}

vec3 wire_palette(uint row, vec3 loc) {
  vec3 nose = wire_nose(row);
  uint cell = grid_cell(vec2(loc.x - nose.x, loc.y - nose.y) / wire_h(row), 0.3);
  float bar = wire_beat() / 4.0 - hash1(cell ^ 0x77u);
  float k = floor(bar);
  uint now = to_u32(floor(hash1(hash2u(cell, uint(to_i32(k)))) * 5.999));
  uint before = to_u32(floor(hash1(hash2u(cell, uint(to_i32(k - 1.0)))) * 5.999));
  return mix(palette_slot(row, before), palette_slot(row, now), smoothstep(0.0, 0.125, fract(bar)));
}

// ---- Per-kind placement ----
struct WirePrim {
  vec3 a, b;  // world points
  vec3 la, lb;  // model-space points
  vec3 n;
  float width, gain, tint, geo_a, geo_b;
};

vec4 burst_event(uint row, uint e, uint k) { return elems.rows[row].w[min(3u * e + k, 11u)]; }

WirePrim wire_vertex(uint row, WIn w) {
  int kind = to_i32(roundEven(w.b.w));
  vec4 hrow = elems.rows[row].h, au = frame.au;
  float h = wire_h(row), beat = wire_beat();
  vec3 nose = wire_nose(row);
  float side = w.s.y, key = seed_key(w.s.x);
  float region = wire_region(w.na.w);
  WirePrim p;
  p.la = w.a.xyz;
  p.lb = w.b.xyz;
  p.n = w.na.xyz;
  p.width = hrow.y;
  p.gain = 1.0;
  p.tint = region;
  p.geo_a = wire_distance(w.na.w);
  p.geo_b = wire_distance(w.nb.w);
  bool lifted = true;
  if (kind == WK_SEGMENT || kind == WK_DOT) {
    if (kind == WK_DOT) p.width = hrow.z;
    float d = wire_dissolve(row, region);
    if (kind == WK_DOT && d > 0.0) {
      float r1 = hash1(to_u32(key)), r2 = hash1(to_u32(key + 17.0));
      p.la += (w.na.xyz * (0.12 + 0.2 * r1) + vec3(side * 0.08 * r2, 0.05 + 0.06 * r1, 0.0)) * h * d;
      p.lb = p.la;
      p.gain = 1.0 + 2.0 * d;
    } else {
      p.gain = 1.0 - d;
    }
    p.gain *= wire_grow(row, p.geo_a) * (1.0 - frame.fog2.w) * shatter_keep(row, 0.5 * (w.a.xyz + w.b.xyz));
    vec3 ride = piece_offset(row, 0.5 * (w.a.xyz + w.b.xyz));
    p.la += ride;
    p.lb += ride;
  } else if (kind == WK_RAY) {
    vec4 r = elems.rows[row].r;
    float k = floor(beat), phi = fract(beat);
    bool lively = region == REGION_EYES || region == REGION_TEMPLES || region == REGION_CHIN;
    bool fires = r.x > 0.0 && hash1(to_u32(key * 7919.0 + floor(k + 1000.0))) < r.z * (lively ? 3.0 : 0.4);
    vec3 dir = normalize(w.na.xyz + 0.6 * (w.a.xyz - nose) / h);
    p.lb = w.a.xyz + dir * r.y * (0.3 + 0.7 * r.w) * min(10.0 * phi, 1.0);
    p.gain = fires ? exp(-3.0 * phi) * r.x * (0.4 + 0.6 * r.w) : 0.0;
    p.width = 0.8 * hrow.y;
  } else if (kind == WK_RING) {
    vec4 t = elems.rows[row].t;
    float ring = roundEven(w.na.w);
    vec3 centre, ax, ay;
    vec2 radius;
    if (ring < 0.5) {
      centre = nose + vec3(0.0, 0.95, -0.55) * h;
      ax = vec3(1.0, 0.0, 0.0);
      ay = normalize(vec3(0.0, 0.18, 1.0));
      radius = vec2(0.42 * h * (1.0 + 0.04 * au.y));
      p.gain = t.x * (0.7 + 0.3 * au.y);
      p.width = 5.0 * hrow.y;
    } else {
      centre = nose + vec3(ring < 1.5 ? 0.21 : -0.21, 0.195, -0.24) * h;
      ax = vec3(1.0, 0.0, 0.0);
      ay = vec3(0.0, 1.0, 0.0);
      radius = vec2(0.13, 0.085) * h;
      p.gain = t.y * (0.6 + 0.4 * au.x);
      p.width = 2.0 * hrow.y;
    }
    p.la = centre + ax * w.a.x * radius.x + ay * w.a.y * radius.y;
    p.lb = centre + ax * w.b.x * radius.x + ay * w.b.y * radius.y;
    p.n = vec3(0.0, 0.0, 1.0);
    p.tint = ring;
    lifted = false;
  } else if (kind == WK_SPARK) {
    float life = fract(0.6 * frame.eye.w + w.s.x);
    float r1 = hash1(to_u32(key + 3.0)), r2 = hash1(to_u32(key + 5.0));
    p.la = nose + vec3(side * (0.45 + 0.2 * r1), -0.95 + 0.6 * life, -0.45 + 0.2 * r2) * h;
    p.lb = p.la;
    p.gain = elems.rows[row].t.z * au.w * (1.0 - life) * smoothstep(0.0, 0.1, life);
    p.width = hrow.z;
    lifted = false;
  } else if (kind == WK_BURST) {
    vec4 v = elems.rows[row].v;
    float id = 4.0 * key + roundEven(w.s.z);
    uint e = to_u32(trem(key, 4.0));
    vec4 ev = burst_event(row, e, 0u), lv = burst_event(row, e, 1u);
    float mid = burst_event(row, e, 2u).x;
    float r1 = hash1(to_u32(3.0 * id + 1.0)), r2 = hash1(to_u32(3.0 * id + 2.0));
    float r3 = hash1(to_u32(5.0 * id + 7.0)), r4 = hash1(to_u32(11.0 * id + 3.0));
    float t = ev.x, u = t / max(v.y * (0.35 + 0.65 * r1), 1e-4);
    vec2 grid = grid_program(row, w.a.xyz, p.geo_a, ev.y, lv, mid);
    bool fires = v.w > 0.5 && ev.z > 0.0 && t >= 0.0 && u < 1.0 &&
                 hash1(to_u32(7919.0 * id + floor(ev.w))) < 0.75;
    vec3 dir = normalize(0.7 * w.na.xyz + vec3(0.6 * side, 0.2, -0.7) +
                         vec3((r2 - 0.5) * 0.6 * side, (r3 - 0.5) * 0.8, (r4 - 0.5) * 0.4));
    float speed = v.z * h * (0.5 + 0.8 * r2) * (0.6 + 0.4 * min(ev.z, 1.5));
    vec3 drift = dir * speed * (1.0 - exp(-2.5 * t)) / 2.5 - vec3(0.0, 0.25 * h * t * t, 0.0);
    p.la = w.a.xyz + w.na.xyz * hrow.w + drift;
    p.lb = p.la;
    float uu = min(u, 1.0);
    p.gain = (fires ? 1.0 : 0.0) * smoothstep(0.4, 0.6, grid.x) * min(ev.z, 2.0) * (1.0 - uu) * (1.0 - uu) *
             smoothstep(0.0, 0.03, t) * v.x;
    p.tint = grid.y;
    p.width = hrow.z * (0.6 + 0.8 * r3) * (1.0 - 0.6 * uu);
    lifted = false;
  } else if (kind == WK_LASER) {
    vec4 beam = elems.rows[row].w[15];
    lifted = false;
    p.geo_a = 0.0;
    p.geo_b = 1.0;
    p.width = beam.y;
    if (roundEven(w.s.z) == 5.0) {
      // A gear root: fires on the kick events while its piece is the armed one.
      uint e = to_u32(roundEven(w.s.w));
      vec4 ev = burst_event(row, e, 0u), lv = burst_event(row, e, 1u);
      float serial = floor(max(ev.w, 0.0));
      float band = floor(hash1(to_u32(23.0 * serial + 36.0)) * 2.999);
      float level = band < 0.5 ? lv.y : (band < 1.5 ? burst_event(row, e, 2u).x : lv.w);
      float gear_gain = elems.rows[row].w[12].w;
      bool fires = abs(elems.rows[row].w[13].w - w.nb.x) < 0.5 && gear_gain > 0.0 && ev.x >= 0.0 && level > 0.2;
      vec3 centre = nose + vec3(0.0, 0.25, -0.45) * h;
      vec3 jitter = vec3((hash1(to_u32(13.0 * serial + 5.0)) - 0.5) * side, hash1(to_u32(17.0 * serial + 5.0)) - 0.5,
                         0.0) * 0.5;
      float asym = (hash1(to_u32(19.0 * serial + key)) - 0.5) * 0.08;
      vec3 dir = normalize(normalize(w.na.xyz) + 0.8 * normalize(w.a.xyz - centre) + jitter + vec3(asym, asym, 0.0));
      dir.x = side >= 0.0 ? max(dir.x, 0.6) : min(dir.x, -0.6);
      dir.z = min(dir.z, 0.0);
      dir = normalize(dir);
      p.la = w.a.xyz;
      p.lb = p.la + dir * beam.z * h * (0.6 + 0.4 * level) * min(25.0 * ev.x, 1.0);
      p.gain = fires ? smoothstep(0.0, 0.02, ev.x) * exp(-ev.x / max(beam.w, 0.05)) * level * gear_gain : 0.0;
      p.tint = band;
    } else {
      // A face root: the slot's rows, the mirror twin taking the b rows.
      uint base = min(to_u32(roundEven(w.s.w)), 3u) * 7u;
      bool twin = side > 0.5;
      vec4 root = elems.rows[row].lc[base + (twin ? 3u : 0u)];
      vec4 normal = elems.rows[row].lc[base + (twin ? 4u : 1u)];
      vec4 dir = elems.rows[row].lc[base + (twin ? 5u : 2u)];
      float level = elems.rows[row].lc[base + 1u].w, band = elems.rows[row].lc[base + 2u].w;
      float age = elems.rows[row].lc[base + 6u].x;
      bool mirrored = elems.rows[row].lc[base + 3u].w > 0.5;
      bool fires = root.w > 0.5 && beam.x > 0.0 && age >= 0.0 && level > 0.2;  // a twin's root row w: has a twin
      p.la = root.xyz + normal.xyz * hrow.w;
      p.lb = p.la + dir.xyz * beam.z * h * (0.6 + 0.4 * level) * min(25.0 * age, 1.0);
      float envelope = smoothstep(0.0, 0.02, age) * exp(-age / max(beam.w, 0.05));
      p.gain = fires ? envelope * level * beam.x * (mirrored ? 0.8 : 1.0) : 0.0;
      p.tint = band;
      p.n = normal.xyz;
    }
  }
  if (lifted) {
    p.a = wire_lifted(row, p.la, w.na.xyz);
    p.b = wire_lifted(row, p.lb, kind == WK_RAY ? w.na.xyz : w.nb.xyz);
  } else {
    p.a = wire_world(row, p.la);
    p.b = wire_world(row, p.lb);
  }
  return p;
}

// ---- Wire colour ----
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

// ---- Screen quad ----
// The clip point of a wire vertex and its pixel coordinates across the quad.
WireEnd wire_quad(uint row, int kind, WirePrim p, uint vi) {
  const uint corners[6] = uint[6](0u, 1u, 2u, 2u, 1u, 3u);
  uint c = corners[vi % 6u];
  float across = (c & 1u) == 0u ? -1.0 : 1.0;
  bool at_b = c >= 2u;
  vec2 half_res = 0.5 * frame.res.xy;
  vec4 ca = frame.vp * vec4(p.a, 1.0), cb = frame.vp * vec4(p.b, 1.0);
  vec2 sa = ca.xy / ca.w * half_res, sb = cb.xy / cb.w * half_res;
  float len = length(sb - sa);
  vec2 dir = len < 0.001 ? vec2(1.0, 0.0) : (sb - sa) / len;
  vec2 perp = vec2(-dir.y, dir.x);
  float requested = 0.5 * p.width, hw = max(requested, 0.6);
  float amount = elems.rows[row].s.w * frame.au2.y;
  float split = 1.5 * amount;
  float extent = hw + 1.0 + split;
  WireEnd o;
  vec4 clip = at_b ? cb : ca;
  vec2 screen = at_b ? sb : sa;
  if (kind == WK_DOT || kind == WK_SPARK || kind == WK_BURST) {
    vec2 corner = vec2(across, at_b ? 1.0 : -1.0);
    clip = ca;
    screen = sa + corner * extent;
    o.px = corner * extent;
  } else if (kind == WK_LASER) {
    float narrow = at_b ? 0.35 : 1.0;
    screen += perp * across * extent * narrow;
    o.px = vec2(across, 0.0);
  } else {
    screen += perp * across * extent + dir * (at_b ? 0.5 : -0.5);
    o.px = vec2(across * extent, 0.0);
  }
  if (amount > 0.01 && kind <= WK_RAY) {
    float y = screen.y + half_res.y;
    float tick = floor(20.0 * frame.eye.w), slice = floor(y / 18.0);
    float g = min(amount, 1.0);
    if (hash1(to_u32(131.0 * slice + tick)) < 0.22 * g) screen.x += (hash1(to_u32(977.0 * slice + tick + 5.0)) - 0.5) * 36.0;
    float tear = fract(0.37 * frame.eye.w) * frame.res.y;
    if (abs(y - tear) <= 10.0) screen.x += 48.0 * g;
  }
  o.clip = vec4(screen / half_res * clip.w, clip.zw);
  o.hw = vec2(hw, min(requested / hw, 1.0));
  o.loc = at_b ? p.lb : p.la;
  o.world = at_b ? p.b : p.a;
  o.normal = normalize(mat3(elems.rows[row].m) * p.n);
  o.fx = vec4(float(kind), p.tint, p.gain, split);
  o.geo = kind == WK_LASER ? (at_b ? 1.0 : 0.0) : (at_b ? p.geo_b : p.geo_a);
  if (p.gain <= 0.0) o.clip = vec4(0.0, 0.0, -2.0, 1.0);
  return o;
}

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

// ---- Models: materials of the model shading ----
// The packed material code in the fraction of prm.w (22 bits): snippet id,
// transmission, clearcoat and sheen in fifteenths, and the lanes switch of
// scene parts.
struct PartCode {
  uint code;
  float transmission, clearcoat, sheen;
  bool lanes;
};

PartCode part_code(float kind) {
  uint code = to_u32(roundEven(fract(kind) * 4194304.0));
  return PartCode(code, float((code >> 7u) & 15u) / 15.0, float((code >> 11u) & 15u) / 15.0,
                  float((code >> 15u) & 15u) / 15.0, ((code >> 19u) & 1u) == 1u);
}

// The alpha of a texel under the part's alpha mode (col.w): above 1.5
// opaque, below 0 a mask at −col.w (−1: cut away), else blended.
float part_alpha(float mode, float texel_alpha) {
  if (mode > 1.5) return 1.0;
  if (mode < 0.0) return texel_alpha < -mode ? -1.0 : 1.0;
  return texel_alpha * mode;
}

vec4 sv_material(uint id, vec3 color, float alpha, vec3 emis, vec2 uv, float time, float beat, vec4 band);

// Clearcoat, sheen and glow over the lit colour, then the part's material snippet.
vec4 lane_look(PartCode pc, vec3 lit, float alpha, vec3 emission, vec3 albedo, float nv, float rim, vec2 uv) {
  vec3 glow = emission * (0.8 + 0.4 * rim);
  float grazing = 1.0 - nv;
  vec3 coat = pc.clearcoat * (0.04 + 0.96 * pow(grazing, 5.0)) * (emission + 0.5 * albedo);
  vec3 sheen = albedo * pc.sheen * grazing * grazing * 0.5;
  return sv_material(pc.code & 127u, lit + coat + sheen + glow, alpha, glow, uv, frame.eye.w, frame.jit.w,
                     vec4(frame.au.y, frame.au2.x, frame.au.w, frame.au.x));
}

// The prism look of a world crystal piece, from its own emission.
vec3 crystal_glass(vec3 n, vec3 v, vec3 em, float amount) {
  float ndv = abs(dot(n, v));
  float fres = pow(1.0 - ndv, 3.0);
  vec3 c = em / max(max(em.r, max(em.g, em.b)), 1e-4);
  float s = fract(1.6 * (1.0 - ndv)) * 3.0;
  vec3 film = s < 1.0 ? mix(c, c.gbr, s) : s < 2.0 ? mix(c.gbr, c.brg, s - 1.0) : mix(c.brg, c, s - 2.0);
  vec3 dispersion = mix(c.gbr, c.brg, smoothstep(0.2, 0.8, fres));
  float edge = smoothstep(0.6, 0.95, 1.0 - ndv);
  vec3 g = (0.35 * film * (0.2 + 0.8 * fres) + 0.6 * dispersion * fres + 0.5 * c * edge) * lum(em) * amount;
  g.r = min(g.r, 1.1 * max(g.g, g.b));
  return g;
}

// A tangent-space normal map (green up) on the frame of the screen
// derivatives, as no tangents are stored.
vec3 skin_normal(vec3 n, vec3 texel, float strength, vec3 dp1, vec3 dp2, vec2 duv1, vec2 duv2) {
  if (strength <= 0.0) return n;
  vec3 a = cross(dp2, n), b = cross(n, dp1);
  vec3 t = a * duv1.x + b * duv2.x;
  vec3 bt = a * duv1.y + b * duv2.y;
  float s = inversesqrt(max(max(dot(t, t), dot(bt, bt)), 1e-20));
  vec3 m = 2.0 * texel - 1.0;
  m = vec3(m.xy * strength, max(m.z, 0.05));
  vec3 r = normalize(t * s * m.x + bt * s * m.y + n * m.z);
  return any(isnan(r)) ? n : r;
}

// The fine object-space bump of untextured scene parts: height, and the
// albedo factor and added roughness it brings.
struct Micro {
  float height, lo, hi;
};

Micro micro_detail(vec3 loc, vec3 dp1, vec3 dp2, vec3 dloc) {
  float w = clamp(length(dp1) / max(length(dloc), 1e-8), 0.001, 1000.0);
  vec3 q = loc * w;
  float px = max(length(dp1), length(dp2));
  float lo = noise3(5.0 * q) * (1.0 - smoothstep(0.25, 0.5, 5.0 * px));
  float hi = noise3(40.0 * q + 17.0) * (1.0 - smoothstep(0.25, 0.5, 40.0 * px));
  return Micro((0.3 * lo + hi) * 0.0004, lo, hi);
}

// The surface gradient of a height from its screen derivatives.
vec3 surface_gradient(vec3 n, vec3 dp1, vec3 dp2, float dhx, float dhy) {
  vec3 r1 = cross(dp2, n), r2 = cross(n, dp1);
  float det = dot(dp1, r1);
  return abs(det) < 1e-14 ? vec3(0.0) : (dhx * r1 + dhy * r2) / det;
}

// Two GGX lobes (broad j.x/j.y, wet j.z/j.w) with a warm wrapped terminator.
vec3 skin_shade(uint row, vec3 p, vec3 n, vec3 base, float cavity) {
  vec4 j = elems.rows[row].j;
  float kz = elems.rows[row].k.z;
  const float f0 = 0.028;
  vec3 v = normalize(frame.eye.xyz - p);
  float nv = max(dot(n, v), 0.001);
  float a1 = max(j.x * j.x, 0.002), a2 = max(j.z * j.z, 0.002);
  vec3 wrap = kz * vec3(1.0, 0.55, 0.4);
  vec3 color = vec3(0.0);
  for (uint i = 0u; i < light_count(); ++i) {
    vec3 l;
    vec3 radiance = light_in(i, p, l) * rim_gate(i, n, v);
    float nl = dot(n, l);
    if (nl <= -kz) continue;
    if (frame.lights[i].ex.x > 0.5) radiance *= shadow_at(p + 0.02 * n, io_shadow, io_compare);
    vec3 diffuse = clamp((nl + wrap) / (1.0 + wrap), 0.0, 1.0) * base / PI;
    vec3 specular = vec3(0.0);
    if (nl > 0.0) {
      vec3 h = normalize(l + v);
      float fresnel = f0 + (1.0 - f0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
      float lobes = j.y * ggx(n, h, a1) * smith(nv, nl, a1) + j.w * ggx(n, h, a2) * smith(nv, nl, a2);
      specular = vec3(lobes * fresnel / (4.0 * nv * nl + 0.0001) * nl);
    }
    color += (diffuse * (1.0 - f0) + specular * cavity) * radiance;
  }
  vec3 r = reflect(-v, n);
  vec3 fog = frame.fogc.rgb * 0.15 * (1.0 + frame.fog2.y);
  vec3 e = env_brdf(vec3(f0), j.z, nv);
  if (env_on()) {
    color += (env_spec(r, j.x) * j.y + env_spec(r, j.z) * j.w) * e * cavity + (env_diffuse(n) + fog) * base * cavity;
  } else {
    vec3 wet = 0.8 * sky(r, j.z) + studio_env(p, r, j.z) * frame.env.y;
    color += (0.8 * sky(r, j.x) * j.y + wet * j.w) * e * cavity + (0.5 * sky(n, 1.0) + fog) * base * cavity;
  }
  return color;
}

// The light grid of a face: lines and corner dots, the scan band once a bar,
// a ring out from the face centre on every beat and a twinkle on the highs.
// `aa`: the screen footprint of the grid coordinates.
vec3 face_emit(uint row, vec3 loc, vec3 n, vec3 v, vec2 q, vec2 aa) {
  vec2 off = fract(q + 0.5) - 0.5;
  vec2 d = abs(off);
  vec2 h = max(vec2(0.022), 0.75 * aa);
  vec2 cover = (1.0 - smoothstep(h - aa / 2.0, h + aa / 2.0, d)) * 0.022 / h;
  float grid_line = max(cover.x, cover.y);
  float a = max(aa.x, aa.y);
  float r = max(0.08, 1.2 * a);
  float grid_dot = (1.0 - smoothstep(r - a / 2.0, r + a / 2.0, length(off))) * min(1.0, 0.08 / r);
  float facing = smoothstep(0.08, 0.35, abs(dot(n, v)));
  float centre = elems.rows[row].e.y;
  float body = mix(0.3, 1.0, smoothstep(centre - 0.75, centre - 0.35, loc.y));
  float yb = centre + 0.42 - fract(frame.au2.w);
  float band = exp(-pow((loc.y - yb) / 0.07, 2.0));
  float region = 0.25 + 0.75 * exp(-pow((loc.y - yb) / 0.2, 2.0));
  float b = fract(frame.jit.w);
  float rd = length(vec2(loc.x, loc.y - centre));
  float ring = loc.z >= 0.0 ? exp(-pow((rd - 0.9 * b) / 0.05, 2.0)) * (1.0 - b) : 0.0;
  float twinkle = 0.75 + 0.5 * frame.au.w * hash3f(floor(vec3(q, frame.jit.w)));
  vec3 g = elems.rows[row].b.rgb + 0.18;
  vec3 accent = elems.rows[row].d.rgb;
  float kick = frame.au.x;
  vec3 e = grid_line * (g * (region * (0.8 + 0.2 * kick) + 1.2 * ring) + 1.6 * accent * band) +
           grid_dot * (1.5 * g * twinkle * region + 2.0 * accent * band);
  return e * elems.rows[row].a.z * facing * body;
}

// ---- Laser cracks in the skin where a laser beam roots ----
const uint CRACK_KEYS = 28u;  // (gain, radius, branches, glow)
const uint CRACK_TIME = 29u;  // (heal seconds, hold seconds, slots, automation on)

// Laser slot rows are always read in place from the table: a dynamic index
// into a copied row spills it to local memory on every face pixel.
vec4 laser_row(uint row, uint k) { return elems.rows[row].lc[min(k, 31u)]; }

// A slot's timing: (cool, open, kick, width); cool 1 when it has healed.
vec4 laser_slot(uint row, uint slot) {
  vec4 timing = laser_row(row, 7u * slot + 6u);
  float age = timing.x, level = laser_row(row, 7u * slot + 1u).w;
  vec4 keys = laser_row(row, CRACK_TIME);
  bool alive = level > 0.2 || age < 0.12;
  float end = alive ? 1.5 * keys.y : 0.12;
  float cool = clamp((age - end) / max(keys.x, 0.05), 0.0, 1.0);
  float open = smoothstep(-max(timing.y, 0.02), 0.0, age);
  float kick = age >= 0.0 ? exp(-age / 0.08) : 0.0;
  return vec4(cool, open, kick, open * (1.0 + 0.35 * kick) * (1.0 - cool));
}

// Piecewise linear noise along x.
float jag(float x, uint s) {
  uint i = to_u32(floor(x) + 64.0);
  return mix(hash1(131u * s + i), hash1(131u * s + i + 1u), fract(x)) - 0.5;
}

// Distance from q to a line from o along unit a of length l, with the
// overshoot past its end; returns (distance, position along 0..1).
vec2 branch_distance(vec2 q, vec2 o, vec2 a, float l) {
  vec2 d = q - o;
  float along = dot(d, a);
  float across = abs(d.x * a.y - d.y * a.x);
  float over = max(along - l, 0.0);
  return vec2(sqrt(across * across + over * over), clamp(along / max(l, 1e-5), 0.0, 1.0));
}

// One crack around a root with normal n: (line, hot core, glow).
vec3 crack_at(vec3 d, vec3 n, float flip, float size, float seed, float branches, float width) {
  uint s = to_u32(floor(seed * 65535.0));
  float radius = size * (0.6 + 0.4 * hash1(s + 3u));
  if (abs(dot(d, n)) > 0.6 * radius || dot(d, d) > 1.7 * radius * radius || width <= 0.0) return vec3(0.0);
  vec3 t = cross(vec3(0.0, 1.0, 0.0), n);
  if (length(t) < 0.1) t = cross(vec3(0.0, 0.0, 1.0), n);
  t = normalize(t);
  vec3 b = cross(n, t);
  vec2 q = vec2(flip * dot(d, t), dot(d, b)) / radius;
  float rho = length(q);
  uint count = min(2u + to_u32(floor(hash1(s + 5u) * (max(branches, 2.0) - 1.0) * 0.999)), 8u);
  float line_at = 0.0, core = 0.0, nearest = 1e9;
  for (uint k = 0u; k < count; ++k) {
    uint key = s + 17u * k + 11u;
    float base = (float(k) + 0.7 * hash1(key)) / float(count) * TAU;
    float angle = base + jag(7.0 * rho, key + 2u) * 0.7 + jag(19.0 * rho, key + 3u) * 0.25;
    vec2 a = vec2(cos(angle), sin(angle));
    float l = 0.55 + 0.45 * hash1(key + 1u);
    vec2 main = branch_distance(q, vec2(0.0), a, l);
    float w = mix(0.07, 0.012, main.y) * width;
    float cover = 1.0 - smoothstep(w / 2.0, w, main.x);
    core = max(core, cover * (1.0 - smoothstep(0.0, 0.45, main.y)));
    float at = (0.3 + 0.3 * hash1(key + 4u)) * l;
    float turn = (hash1(key + 5u) < 0.5 ? -1.0 : 1.0) * (0.5 + 0.5 * hash1(key + 6u));
    vec2 fork = branch_distance(q, a * at, vec2(cos(angle + turn), sin(angle + turn)), l * (0.3 + 0.25 * hash1(key + 8u)));
    float fw = mix(0.035, 0.008, fork.y) * width;
    line_at = max(line_at, max(cover, 1.0 - smoothstep(fw / 2.0, fw, fork.x)));
    nearest = min(nearest, min(main.x, fork.x));
  }
  float hub = 1.0 - smoothstep(0.05 * width, 0.1 * width, rho);
  float glow = exp(-nearest / 0.09) * (1.0 - smoothstep(0.5, 1.3, rho)) * min(width, 1.0);
  return vec3(max(line_at, hub), max(core, hub), glow);
}

// The cracks of the four laser slots at model point p: (emission, darkening).
vec4 laser_crack(uint row, vec3 p) {
  vec4 keys = laser_row(row, CRACK_KEYS);
  if (keys.x <= 0.0 || elems.rows[row].w[15].x <= 0.0) return vec4(0.0);
  vec3 emission = vec3(0.0);
  float dark = 0.0;
  for (uint slot = 0u; slot < 4u; ++slot) {
    uint r0 = 7u * slot;
    if (laser_row(row, r0).w < 0.5) continue;
    vec4 state = laser_slot(row, slot);
    float cool = state.x;
    if (cool >= 1.0) continue;
    uint band = min(to_u32(roundEven(laser_row(row, r0 + 2u).w)), 2u);
    vec3 colour = elems.rows[row].w[12u + band].rgb;
    float heat = (1.0 - cool) * (1.0 - cool) * (0.55 + 0.45 * state.y);
    float seed = laser_row(row, r0 + 6u).z;
    bool twin = laser_row(row, r0 + 3u).w >= 0.5;
    for (uint side = 0u; side < (twin ? 2u : 1u); ++side) {
      vec3 root = laser_row(row, r0 + 3u * side).xyz;
      vec3 normal = normalize(laser_row(row, r0 + 1u + 3u * side).xyz);
      vec3 c = crack_at(p - root, normal, side == 0u ? 1.0 : -1.0, keys.y, seed, roundEven(keys.z), state.w);
      emission += (mix(colour, 0.35 * colour, cool) * (2.0 * c.x + 0.35 * c.z) + vec3(c.y * 1.5 * (1.0 - cool))) *
                  heat * keys.w * (1.0 + 0.5 * state.z);
      dark = max(dark, c.x * smoothstep(0.05, 0.5, cool) * 0.8);
    }
  }
  float gain = min(keys.x, 1.0);
  return vec4(emission * gain, dark * gain);
}

// ---- Runway kit materials ----
float runway_segment(uint row, vec2 uv) { return floor(clamp(uv.y, 0.0, 0.999) * elems.rows[row].r.w); }
uint piece_seed_bits(uint row) { return to_u32(floor(1000.0 * elems.rows[row].s.y)); }

// The light level of the strips along uv.x, one segment per uv.y band.
float runway_strip(uint row, vec2 uv) {
  vec4 r = elems.rows[row].r, s = elems.rows[row].s, dk = elems.rows[row].dk;
  float beat = frame.jit.w, bar = beat / 4.0, kick = frame.au.x;
  float seg = runway_segment(row, uv);
  uint seed = piece_seed_bits(row);
  float sh = hash1(to_u32(977.0 * seg) + seed + 13u);
  int pattern = to_i32(roundEven(r.x));
  float level = 1.0;
  if (pattern == 2) {
    float x = fract(6.0 * uv.x - bar * r.y + sh);
    level = smoothstep(0.0, 0.04, x) * (1.0 - smoothstep(r.z, r.z + 0.04, x));
  } else if (pattern == 3) {
    float d = fract(fract(bar * r.y + sh) - uv.x);
    float c = clamp(1.0 - d / max(r.z, 1e-5), 0.0, 1.0);
    level = 0.08 + c * c;
  } else if (pattern == 4) {
    level = 0.4 + 0.6 * exp(-3.0 * fract(beat));
  } else if (pattern == 5) {
    float step = floor(beat * (dk.z > 0.2 ? 2.0 : 1.0));
    level = hash1(to_u32(131.0 * seg) + 7919u * to_u32(step) + seed) < max(r.z, 0.25) ? 1.0 : 0.06;
  }
  level *= mix(1.0, 0.45 + 1.1 * kick, s.x);
  level += dk.x * 1.5 * (1.0 - smoothstep(0.0, 0.07, abs(fract(uv.x - 1.6 * fract(beat) + sh) - 0.5)));
  uint cell = to_u32(floor(48.0 * clamp(uv.x, 0.0, 1.0)));
  uint tick = to_u32(floor(18.0 * frame.eye.w));
  if (hash1(613u * cell + to_u32(37.0 * seg) + 2971u * tick + seed) < 0.12 * dk.y) level += 1.4 * dk.y;
  return sh < s.z ? 0.0 : level;
}

// The grid meter over a kit part, with a sweep rising once a bar.
vec3 runway_grid(uint row, vec3 loc, vec3 world) {
  vec4 dt = elems.rows[row].dt, dy = elems.rows[row].dy;
  if (dt.w < 0.5 || dt.x <= 0.0) return vec3(0.0);
  vec3 g = smoothstep(0.5 - dt.z, 0.5, abs(fract(loc * dy.w) - 0.5));
  float grid_line = max(g.x, max(g.y, g.z));
  float top = dt.y;
  float meter = 1.0 - smoothstep(top - 0.4, top, world.y);
  float sweep = exp(-2.0 * abs(world.y - fract(frame.jit.w / 4.0) * (top + 2.0)));
  return dy.rgb * dt.x * grid_line * (0.6 + 0.4 * max(meter, sweep));
}

// The strip colour turned about the grey axis per segment, keeping its luminance.
vec3 runway_prism(uint row, vec3 colour, vec2 uv) {
  float amount = clamp(elems.rows[row].dk.w, 0.0, 1.0);
  if (amount <= 0.0) return colour;
  float base = hash1(to_u32(409.0 * runway_segment(row, uv)) + piece_seed_bits(row)) + 0.6 * uv.x + frame.jit.w / 16.0;
  vec3 turned;
  for (int i = 0; i < 3; ++i) turned[i] = max(grey_turn(colour, (base + 0.04 * float(i)) * TAU * amount)[i], 0.0);
  return turned * lum(colour) / max(lum(turned), 1e-6);
}

// The stone of a kit plate: grooves on the model's own x and y, so they
// ride with a moving piece, and wear. Returns the tilted normal in `n`.
struct RunwayStone {
  vec3 n, base;
  float roughness;
};

RunwayStone runway_stone(uint row, vec3 n, vec3 loc, vec2 uv) {
  vec4 j = elems.rows[row].j, k = elems.rows[row].k;
  float radius = elems.rows[row].s.w, wear = elems.rows[row].t.x;
  float cavity = 1.0;
  if (k.y > 0.0) {
    vec2 q = loc.xy * radius / k.y;
    vec2 f = fract(q) - 0.5;
    vec2 g = smoothstep(0.46, 0.5, abs(f));
    cavity = 1.0 - 0.75 * max(g.x, g.y);
    vec3 t = normalize(cross(n, vec3(0.0, 1.0, 0.001)));
    vec3 b = cross(n, t);
    n = normalize(n + k.z * 0.5 * (t * g.x * sign(f.x) + b * g.y * sign(f.y)));
  }
  vec3 base = j.rgb * cavity;
  float rough = clamp(j.w + 0.4 * (1.0 - cavity), 0.04, 1.0);
  if (wear > 0.0) {
    vec3 m = loc * radius;
    float big = 0.5 + 0.5 * noise3(0.35 * m);
    float fine = 0.5 + 0.5 * noise3(2.7 * m + 7.0);
    float bevel = clamp(uv.x, 0.0, 1.0) * smoothstep(0.35, 0.75, fine);
    float grime = clamp(uv.y, 0.0, 1.0);
    base *= mix(1.0, 0.7 + 0.6 * big, wear) * (1.0 - 0.55 * grime * wear);
    base = mix(base, 2.6 * base + vec3(0.012, 0.014, 0.02), bevel * wear);
    rough = clamp(rough + wear * (0.25 * (big - 0.5) + 0.3 * bevel + 0.2 * grime), 0.04, 1.0);
  }
  return RunwayStone(n, base, rough);
}

// The lit stone with the grid and the strips, or the rim glow of `l.w` above 1.
vec3 runway_light(uint row, vec3 lit, vec3 world, vec3 n, vec3 v, vec3 loc, vec2 uv) {
  vec4 l = elems.rows[row].l;
  lit += runway_grid(row, loc, world);
  if (l.w > 1.0) return lit + l.rgb * (l.w - 1.0) * pow(1.0 - abs(dot(n, v)), 3.0);
  return lit + runway_prism(row, l.rgb, uv) * runway_strip(row, uv);
}

vec3 runway_mat(uint row, vec3 world, vec3 n, vec3 v, vec3 loc, vec2 uv) {
  RunwayStone stone = runway_stone(row, n, loc, uv);
  vec3 lit = shade(world, stone.n, stone.base, elems.rows[row].k.x, stone.roughness);
  return runway_light(row, lit, world, stone.n, v, loc, uv);
}

// ---- Models: placement of skin, scene, runway kit, gear, floating and crystal parts ----
// Part kinds by prm.w; its fraction carries the packed material code.
bool gear_part(float kind) { return kind > 0.5 && kind <= 1.5; }
bool loose_part(float kind) { return kind > 1.5; }  // floating elements and crystal pieces

// The instance matrix without the extra values of its spare bottom row.
mat4 part_matrix(mat4 m) {
  m[0].w = 0.0;
  m[1].w = 0.0;
  m[2].w = 0.0;
  m[3].w = 1.0;
  return m;
}

struct Placed {
  vec3 world, normal, loc, side;
};

// Where a model vertex lands. The shadow map takes neither the runway break
// nor the eyes swarm's slide.
Placed model_place(GInst inst, vec3 pos, vec3 nrm, vec4 piece, vec3 side, bool shadow) {
  uint row = elem_at(inst.prm.x);
  mat4 e = elems.rows[row].m;
  mat4 g = part_matrix(inst.m);
  float kind = inst.prm.w;
  Placed r = Placed(vec3(0.0), vec3(0.0), pos, vec3(0.0));
  if (loose_part(kind)) {
    r.world = (g * vec4(pos, 1.0)).xyz;
    r.normal = normalize(mat3(g) * nrm);
    r.side = normalize(mat3(g) * side);
    return r;
  }
  if (gear_part(kind)) {
    // Moved in head model space, then the head rig at the skin's own weight.
    vec3 gp = (g * vec4(pos, 1.0)).xyz;
    vec3 gn = mat3(g) * nrm;
    vec3 wp = gp;
    mat3 turn = mat3(1.0);
    if (rig_on(row)) {
      wp = rig_pos(row, deform_pos(row, gp, gn, piece, false).pos);
      turn = rig_rot(row, rig_weight(row, gp));
    }
    r.world = (e * vec4(wp, 1.0)).xyz;
    r.normal = normalize(mat3(e) * turn * gn);
    r.loc = gp;
    r.side = normalize(mat3(e) * turn * mat3(g) * side);
    return r;
  }
  mat4 m = e * g;
  Lid lid = elems.rows[row].a.y > 0.5 ? eye_lid(row, pos, nrm) : Lid(pos, nrm);
  if (swarm_copy(row) && !shadow) {
    r.world = (m * vec4(lid.pos + swarm_offset(row, lid.pos), 1.0)).xyz;
    r.normal = normalize(mat3(m) * lid.normal);
    r.side = normalize(mat3(m) * side);
    return r;
  }
  Deformed broken = shadow ? Deformed(lid.pos, mat3(1.0), false, 1.0) : runway_break(row, lid.pos, piece);
  Deformed d = deform_pos(row, broken.pos, lid.normal, piece, false);
  d.rot = d.rot * broken.rot;
  d.turned = d.turned || broken.turned;
  r.world = (m * vec4(rig_pos(row, d.pos), 1.0)).xyz;
  r.normal = normalize(mat3(m) * rig_dir(row, d, lid.normal));
  r.side = normalize(mat3(m) * rig_dir(row, d, side + vec3(0.0, 0.0, 0.000001)));
  return r;
}

#if defined(vs_model) || defined(vs_shadow_model) || defined(fs_model)
#if defined(vs_model) || defined(vs_shadow_model)
layout(location = 8) in vec2 in_uv;
layout(location = 9) in vec4 in_piece;
layout(location = 10) in vec4 in_wall_side;
#define MODEL_VARYING out
#else
#define MODEL_VARYING in
#endif
layout(location = 0) MODEL_VARYING vec3 m_world;
layout(location = 1) MODEL_VARYING vec3 m_normal;
layout(location = 2) MODEL_VARYING vec2 m_uv;
layout(location = 3) MODEL_VARYING vec4 m_col;
layout(location = 4) flat MODEL_VARYING vec4 m_prm;
layout(location = 5) MODEL_VARYING vec3 m_loc;
layout(location = 6) flat MODEL_VARYING vec4 m_emis;  // emissive rgb; normal-map strength (−1: the row's skin one)
layout(location = 7) flat MODEL_VARYING vec4 m_piece;
layout(location = 8) MODEL_VARYING vec3 m_side;
// The row's face grid cells (a.w) and light body dot cells (be.x), handed on
// by the vertex stage: on the software rasteriser a value the fragment stage
// reads from the element table by the row index loses its screen
// derivatives, and the grid and dot widths come from fwidth.
layout(location = 9) flat MODEL_VARYING vec2 m_cells;
#endif

#ifdef vs_model
void vs_model() {
  GInst inst = instance_in();
  Placed p = model_place(inst, in_pos, in_normal, in_piece, in_wall_side.xyz, false);
  uint row = elem_at(inst.prm.x);
  gl_Position = gx_clip(elems.rows[row].gx, frame.vp * vec4(p.world, 1.0));
  m_world = p.world;
  m_normal = p.normal;
  m_uv = in_uv;
  m_col = inst.col;
  m_prm = inst.prm;
  m_loc = p.loc;
  m_emis = vec4(in_m0.w, in_m1.w, in_m2.w, gear_part(inst.prm.w) ? in_m3.w : -1.0);
  m_piece = in_piece;
  m_side = p.side;
  m_cells = vec2(elems.rows[row].a.w, elems.rows[row].be.x);
}
#endif

#ifdef vs_shadow_model
void vs_shadow_model() {
  GInst inst = instance_in();
  if (elems.rows[elem_at(inst.prm.x)].gx.x >= 0.999) {
    gl_Position = vec4(0.0, 0.0, -1.0, 1.0);  // a glitched-out element casts no shadow
    return;
  }
  Placed p = model_place(inst, in_pos, in_normal, in_piece, in_wall_side.xyz, true);
  gl_Position = frame.shadow_vp * vec4(p.world, 1.0);
}
#endif

#ifdef fs_model
layout(location = 0) out vec4 out_color;

// The screen derivatives and texture samples of a model pixel, taken before
// any branch where control flow is still uniform.
struct ModelSamples {
  vec4 base, mr, skin_normal, part_normal, emissive;
  float cavity, occlusion;
  vec3 wire_light;
  vec3 dp1, dp2;
  vec2 duv1, duv2;
  vec2 grid_q, grid_aa;
  float dot_d, dot_aa;
  vec3 micro_gradient;
  Micro micro;
};

ModelSamples model_samples(uint row, vec3 n) {
  ModelSamples s;
  s.base = texture(sampler2D(tex_base, io_material_s), m_uv);
  s.mr = texture(sampler2D(tex_mr, io_material_s), m_uv);
  s.skin_normal = texture(sampler2D(tex_normal, lin), m_uv);
  s.cavity = texture(sampler2D(tex_ao, lin), m_uv).r;
  s.wire_light = texture(sampler2D(tex_glow, lin), gl_FragCoord.xy * frame.res.zw).rgb;
  s.part_normal = texture(sampler2D(io_normal, io_material_s), m_uv);
  s.occlusion = mix(1.0, texture(sampler2D(io_occlusion, io_material_s), m_uv).r, material.rows[4].y);
  vec4 emissive_map = texture(sampler2D(io_emissive, io_material_s), m_uv);
  s.emissive = material.rows[4].w > 0.5 ? emissive_map : vec4(1.0);
  s.dp1 = dFdx(m_world);
  s.dp2 = dFdy(m_world);
  s.duv1 = dFdx(m_uv);
  s.duv2 = dFdy(m_uv);
  s.grid_q = vec2(0.45 * atan(m_loc.x, m_loc.z), m_loc.y) * m_cells.x;
  s.grid_aa = max(fwidth(s.grid_q), vec2(0.00001));
  vec3 dq = m_loc * m_cells.y;
  s.dot_d = length(dq - floor(dq + 0.5));
  s.dot_aa = max(fwidth(s.dot_d), 0.0001);
  s.micro = micro_detail(m_loc, s.dp1, s.dp2, dFdx(m_loc));
  s.micro_gradient = surface_gradient(n, s.dp1, s.dp2, dFdx(s.micro.height), dFdy(s.micro.height));
  return s;
}

// A pixel dropped when its hash reaches the visible share: a dither that
// temporal antialiasing resolves.
bool dithered_out(float salt, float share) {
  return hash3f(vec3(floor(gl_FragCoord.xy), frame.jit.z + salt)) >= share;
}

// The shaded colour of a model pixel; the first step that returns decides it.
vec3 model_shading(uint row) {
  vec3 p = m_world;
  vec3 v = normalize(frame.eye.xyz - p);
  vec3 n = normalize(m_normal);
  if (!gl_FrontFacing) n = -n;
  ModelSamples s = model_samples(row, n);
  float kind = m_prm.w;
  bool gear = kind > 0.5;
  bool face = elems.rows[row].a.y > 0.5;
  PartCode pc = part_code(kind);
  vec3 albedo = s.base.rgb * m_col.rgb;
  float alpha = part_alpha(m_col.w, s.base.a);
  if (alpha < 0.0) discard;
  float share = alpha * (1.0 - 0.6 * pc.transmission);
  if (dithered_out(0.0, elems.rows[row].e.z)) discard;
  vec4 bd = elems.rows[row].bd, be = elems.rows[row].be;
  vec3 colour = elems.rows[row].c.rgb;
  if (bd.x > 0.5) {
    // A light body, unlit in the element colour.
    int state = to_i32(roundEven(bd.y));
    if (state == 2) discard;
    if (state == 0) return colour * bd.z * (1.0 + be.w * pow(1.0 - abs(dot(n, v)), 2.0));
    vec3 c = floor(m_loc * m_cells.y + 0.5);
    float cover = 1.0 - smoothstep(be.y - s.dot_aa, be.y + s.dot_aa, s.dot_d);
    if (hash3f(c + 17.0 * floor(frame.jit.w)) > be.z) cover = 0.0;
    if (cover < 0.02) discard;
    return colour * bd.w * cover;
  }
  bool swarm = swarm_copy(row);
  if (swarm && swarm_dropped(row, m_loc, m_piece.w)) discard;
  bool lanes = gear || pc.lanes;
  if (lanes && dithered_out(7.0, share)) discard;
  bool fractured = m_piece.w > 0.5;
  if (face && !gear && face_open(row, fractured ? m_piece.xyz : m_loc)) discard;
  float fly = explode_fly(row);
  float spread = fractured ? 1.0 / (1.0 + 1.5 * fly) : 1.0;
  vec4 dy = elems.rows[row].dy;
  vec3 accent = elems.rows[row].d.rgb;
  if (m_piece.w > 1.5) {
    // A piece wall glows in the side colour, dimmer as the pieces spread.
    float facing = 1.0 - abs(dot(normalize(m_side), v));
    return mix(dy.rgb, accent, 0.35 * piece_rand(m_piece.xyz, 5.0)) * dy.w * (0.55 + 0.45 * facing) * spread;
  }
  if (fractured && !gl_FrontFacing && deformers_on(row) && abs(elems.rows[row].dv.x) > 0.001) {
    return mix(dy.rgb, accent, 0.5) * 0.25 * fly;  // the inside of an opening head glows softly
  }
  if (face && !gl_FrontFacing && elems.rows[row].n.z > 0.5) return albedo * 0.015;
  vec3 base = elems.rows[row].e.w > 0.5 ? colour * clamp(0.2 + 0.9 * lum(albedo), 0.0, 1.0) : albedo;
  float metallic = clamp(s.mr.b * m_prm.y * elems.rows[row].d.w, 0.0, 1.0);
  float roughness = clamp(s.mr.g * m_prm.z * elems.rows[row].e.x, 0.04, 1.0);
  float nv = abs(dot(n, v));
  float rim = pow(1.0 - nv, 3.0);
  vec3 row_emission = colour * elems.rows[row].c.w * (0.1 + 1.2 * rim);
  vec4 k = elems.rows[row].k;
  bool skinned = k.w > 0.5;
  bool runway = runway_kit(row) && elems.rows[row].a.y < 0.5 && !skinned;
  if (!runway && gear && m_emis.w >= 0.0) n = skin_normal(n, s.skin_normal.rgb, m_emis.w, s.dp1, s.dp2, s.duv1, s.duv2);
  if (!runway && skinned) n = skin_normal(n, s.skin_normal.rgb, k.x, s.dp1, s.dp2, s.duv1, s.duv2);
  if (face && !gear) base = mix(base, vec3(0.035, 0.018, 0.016), eye_socket(row, m_loc));
  // One surface for the one call of the common shading, which every kind shares
  // (each call site of it is a whole copy of the light loop and the sky).
  vec3 sn = n, sbase = base;
  float smetal = metallic, srough = roughness, sao = 1.0;
  RunwayStone stone = RunwayStone(n, base, roughness);
  bool micro_on = material.rows[4].x < 0.5;
  if (runway) {
    stone = runway_stone(row, n, m_loc, m_uv);
    sn = stone.n;
    sbase = stone.base;
    smetal = k.x;
    srough = stone.roughness;
  } else if (gear) {
    sbase = albedo * (1.0 - pc.transmission);
  } else if (face) {
    sbase = skinned ? base : base * elems.rows[row].b.w;
  } else {
    float strength = material.rows[2].z > 0.5 ? material.rows[1].w : 0.0;
    vec3 mapped = skin_normal(n, s.part_normal.rgb, strength, s.dp1, s.dp2, s.duv1, s.duv2);
    sn = normalize(mapped - (micro_on ? s.micro_gradient : vec3(0.0)));
    sbase = base * (1.0 - pc.transmission) * (micro_on ? 1.0 + 0.04 * s.micro.lo : 1.0);
    srough = clamp(roughness + (micro_on ? 0.06 * max(0.6 * s.micro.lo + 0.4 * s.micro.hi, 0.0) : 0.0), 0.04, 1.0);
    sao = s.occlusion;
  }
  vec3 plain = shade_ao(p, sn, sbase, smetal, srough, sao);
  if (runway) return runway_light(row, plain, p, stone.n, v, m_loc, m_uv);
  vec3 lit = plain;
  if (gear) {
    lit += albedo * 0.08 * rim;
    if (kind > 2.5) lit += crystal_glass(n, v, m_emis.rgb, clamp(2.0 * fract(m_prm.x), 0.0, 1.0));
  } else if (skinned) {
    float cavity = mix(1.0, s.cavity, k.y);
    float metal = clamp(k.w - 1.0, 0.0, 1.0) * metallic;
    lit = mix(skin_shade(row, p, n, base, cavity), plain * cavity, metal);
  }
  vec3 shaded;
  if (face && !gear) {
    vec3 grid = elems.rows[row].h.x > 0.5 ? vec3(0.0) : face_emit(row, m_loc, n, v, s.grid_q, s.grid_aa);
    vec4 crack = laser_crack(row, m_loc);
    shaded = (lit * (1.0 - crack.w) + row_emission + grid + s.wire_light * base * elems.rows[row].p.w + crack.rgb) *
             spread;
  } else if (lanes) {
    // Gear parts and scene parts with lanes: the lane look, dithered by its alpha.
    vec4 o = lane_look(pc, gear ? lit : lit + row_emission, share, m_emis.rgb * s.emissive.rgb, albedo, nv, rim, m_uv);
    if (o.a < share && hash3f(vec3(floor(gl_FragCoord.xy), frame.jit.z + 11.0)) * share >= o.a) discard;
    shaded = max(o.rgb, vec3(0.0));
    if (gear) return shaded;
  } else {
    shaded = lit + row_emission + material.rows[1].rgb * s.emissive.rgb * material.rows[4].z;
  }
  return swarm ? swarm_colour(row, m_loc, shaded) : shaded;
}

void fs_model() {
  uint row = elem_at(m_prm.x);
  vec3 c = model_shading(row);
  vec4 gx = elems.rows[row].gx;
  if (gx_drop(gx, gl_FragCoord.xy)) discard;
  out_color = vec4(gx_tint(gx, c, gl_FragCoord.xy), 1.0);
}
#endif
