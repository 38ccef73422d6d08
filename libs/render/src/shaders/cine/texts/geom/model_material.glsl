// Model materials: the packed part code, the alpha modes, the lanes' look over the lit
// colour, crystal glass, normal maps and the fine bump of untextured parts.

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
