// Stage dancers: every point of every character skinned by its bones and
// splatted, lit by a soft key and a rim, into the particle accumulators, so
// that the dancers resolve, fog and defocus with the rest of the scene.

#ifdef cs_dancers
struct DancerPt {
  float px, py, pz, gain;  // model-space position; a negative gain marks the iris
  uint nrm;                // octahedral u, v (bytes 0, 1), region (byte 2)
  uint joints;             // four bone indices, already below the bone count
  uint weights;            // four unorm8 weights
  uint slot;
};
layout(set = 2, binding = 0, std430) readonly buffer DancerPoints { DancerPt pts[]; } dancer_points;
// Three rows a bone (row r holds component r of each column), 64 bones a slot.
layout(set = 2, binding = 1, std140) uniform DancerBones { vec4 rows[768]; } dancer_bones;
layout(set = 2, binding = 2, std140) uniform DancerParams {
  vec4 lead, accent, key;
  vec4 on;    // per slot: posed
  vec4 area;  // per slot: m² a point stands for
  vec4 misc;  // stride, point count, brightness
} dancer;

vec3 oct_normal(uint nrm) {
  vec2 e = vec2(float(nrm & 0xffu), float((nrm >> 8u) & 0xffu)) / 255.0 * 2.0 - 1.0;
  vec3 n = vec3(e, 1.0 - abs(e.x) - abs(e.y));
  if (n.z < 0.0) n.xy = (1.0 - abs(n.yx)) * vec2(n.x >= 0.0 ? 1.0 : -1.0, n.y >= 0.0 ? 1.0 : -1.0);
  return normalize(n);
}

layout(local_size_x = 256) in;

void cs_dancers() {
  uint stride = max(to_u32(dancer.misc.x), 1u);
  uint i = (gl_GlobalInvocationID.x + gl_GlobalInvocationID.y * gl_NumWorkGroups.x * 256u) * stride;
  if (i >= to_u32(dancer.misc.y) || i >= uint(dancer_points.pts.length())) return;
  DancerPt pt = dancer_points.pts[i];
  uint slot = min(pt.slot, 3u);
  if (dancer.on[slot] <= 0.0) return;

  // Skinning with the three rows of each weighted bone.
  vec4 p = vec4(pt.px, pt.py, pt.pz, 1.0);
  vec3 model_n = oct_normal(pt.nrm);
  vec3 pos = vec3(0.0), nrm = vec3(0.0);
  for (uint k = 0u; k < 4u; ++k) {
    float w = float((pt.weights >> (8u * k)) & 0xffu) / 255.0;
    if (w <= 0.0) continue;
    uint base = (slot * 64u + ((pt.joints >> (8u * k)) & 0xffu)) * 3u;
    vec4 r0 = dancer_bones.rows[base], r1 = dancer_bones.rows[base + 1u], r2 = dancer_bones.rows[base + 2u];
    pos += w * vec3(dot(r0, p), dot(r1, p), dot(r2, p));
    nrm += w * vec3(dot(r0.xyz, model_n), dot(r1.xyz, model_n), dot(r2.xyz, model_n));
  }
  nrm = normalize(nrm + vec3(0.0, 1e-6, 0.0));

  vec3 s = to_screen(pos);
  float near = frame.cam.x;
  if (s.z <= near + 0.05 || !splat_visible(s)) return;

  // Shading: a soft key, a rim toward the accent, the iris in the accent's hue.
  float kick = clamp(frame.au.x, 0.0, 1.0);
  float g = abs(pt.gain);
  vec3 to_eye = normalize(frame.eye.xyz - pos);
  float nv = dot(nrm, to_eye), nl = dot(nrm, dancer.key.xyz);
  float soft_half = 0.5 + 0.5 * nl;
  float soft = 0.12 + 0.88 * soft_half * soft_half;
  float rim = pow(clamp(1.0 - abs(nv), 0.0, 1.0), 2.2);
  vec3 hue = pt.gain < 0.0 ? mix(dancer.lead.rgb, dancer.accent.rgb, 0.7) : dancer.lead.rgb;
  vec3 c = 0.85 * g * soft * hue * (1.0 + 0.35 * kick) +
           0.5 * min(g, 1.0) * rim * dancer.accent.rgb * (1.0 + 1.2 * kick);
  c *= mix(0.25, 1.0, smoothstep(-0.35, 0.05, nv));
  float sp = hash1(i ^ hash_u(to_u32(floor(frame.jit.w * 4.0)) + 0x5bd1u));
  if (sp < 0.06 * kick) c = mix(c, dancer.accent.rgb, 0.6) * (1.0 + 6.0 * kick * (1.0 - sp / (0.06 * kick)));
  c *= smoothstep(near + 0.2, near + 1.2, s.z);

  // The splat: a point's light is its surface seen at this distance.
  float ppm = 0.5 * frame.res.y / (frame.cam.z * s.z);
  float a = dancer.area[slot] * float(stride) * ppm * ppm;
  float r = clamp(0.6 * sqrt(a), 0.5, 3.0);
  vec3 e = c * a * dancer.misc.z;
  float jit = hash1(i ^ hash_u(to_u32(frame.jit.z)));
  if (r <= 1.0) {
    vec2 q = s.xy - 0.5;
    vec2 corner = floor(q), f = q - corner;
    int x = to_i32(corner.x), y = to_i32(corner.y);
    deposit(x, y, e * (1.0 - f.x) * (1.0 - f.y), s.z, jit);
    deposit(x + 1, y, e * f.x * (1.0 - f.y), s.z, jit);
    deposit(x, y + 1, e * (1.0 - f.x) * f.y, s.z, jit);
    deposit(x + 1, y + 1, e * f.x * f.y, s.z, jit);
    return;
  }
  int reach = to_i32(ceil(r));
  int cx = to_i32(floor(s.x)), cy = to_i32(floor(s.y));
  float norm = 2.0 / (PI * r * r);
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      vec2 centre = vec2(float(cx + dx), float(cy + dy)) + 0.5;
      float d = distance(centre, s.xy) / r;
      if (d < 1.0) deposit(cx + dx, cy + dy, e * norm * (1.0 - d * d), s.z, jit);
    }
}
#endif
