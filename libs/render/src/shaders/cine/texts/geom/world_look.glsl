// World and floor shading: the surface of the floor and of each world kind at a fragment,
// faded out in front of the lens.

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
