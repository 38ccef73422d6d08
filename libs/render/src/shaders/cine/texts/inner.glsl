// Inner light of a face model: a light at the rigged head centre that
// escapes only where the skin is open, seen as shafts radiating from the
// centre, with dust motes lit only inside the shafts. Four passes: the open
// mask (half size), the shafts (quarter size), the composite and the dust.

// Group 2 "inner light": its 112-byte uniform, three filterable images and
// the full-size linear depth, read with loads.
layout(set = 2, binding = 0) uniform InnerBlock {
  vec4 c;    // light position in model units; w the face row
  vec4 col;  // rgb x level x intensity; w the burst
  vec4 p;    // decay per sample, samples, reach, falloff (frame heights)
  vec4 q;    // streaks, core glow, dust gain, dust size (pixels)
  vec4 r;    // dust shell inner and outer radius, dust count, beat clock
  vec4 s;    // internal width, height; open mask width, height
  vec4 t;    // x: shaft blend toward this frame
} il;
layout(set = 2, binding = 1) uniform texture2D il_a;
layout(set = 2, binding = 2) uniform texture2D il_b;
layout(set = 2, binding = 3) uniform texture2D il_c;
layout(set = 2, binding = 4) uniform texture2D il_depth;

// The helpers only in the inner light's own entries, not in the geometry
// entries the module also compiles.
#if defined(fs_open) || defined(vs_il_full) || defined(fs_shaft) || defined(fs_comp) || defined(vs_dust) || \
    defined(fs_dust)
uint il_row() { return elem_at(il.c.w); }

// The light in clip space: it follows the head rig and the element
// transform, projected without jitter.
vec4 il_center() {
  uint row = il_row();
  return frame.vp_nj * (elems.rows[row].m * vec4(rig_pos(row, il.c.xyz), 1.0));
}

vec2 il_uv(vec4 clip) {
  vec2 ndc = clip.xy / clip.w;
  return vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
}

vec2 il_sample(texture2D t, vec2 uv) { return textureLod(sampler2D(t, lin), uv, 0.0).rg; }

// The offset from the centre in frame heights.
vec2 il_offset(vec2 uv, vec2 centre) { return (uv - centre) * vec2(il.s.x / max(il.s.y, 1.0), 1.0); }

float il_attenuation(vec2 uv, vec2 centre) {
  float r = length(il_offset(uv, centre)) / max(il.p.w, 1e-3);
  return 1.0 / (1.0 + r * r);
}

// 1-D value noise, smooth between integers.
float il_noise1(float x) {
  float i = floor(x), f = fract(x);
  uint k = uint(to_i32(i) + 4096);
  float a = hash1(k * 747796405u), b = hash1((k + 1u) * 747796405u);
  return mix(a, b, f * f * (3.0 - 2.0 * f));
}

// The shaft count n of the uniform, 4 to 64.
int il_samples() { return to_i32(clamp(il.p.y, 4.0, 64.0)); }

// The open mask's mean along the way from uv toward the centre, weights
// falling by the decay per sample; the start is shifted by a fixed
// per-pixel noise (no time term: it hides banding without flicker).
float il_gather(vec2 uv, vec2 centre, vec2 pixel) {
  int n = il_samples();
  vec2 step = (centre - uv) * il.p.z / float(n);
  float noise = fract(52.9829189 * fract(dot(pixel, vec2(0.06711056, 0.00583715))));
  vec2 at = uv + step * noise;
  float w = 1.0, sum = 0.0, weights = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += w * il_sample(il_a, at).r;
    weights += w;
    w *= il.p.x;
    at += step;
  }
  return sum / max(weights, 1e-6);
}

// The haze is uneven by angle and turns slowly with the beat; no pinwheel at the centre.
float il_streak(vec2 uv, vec2 centre) {
  vec2 o = il_offset(uv, centre);
  float a = atan(o.y, o.x) / TAU + 0.5;
  float beat = il.r.w;
  float st = 0.6 * il_noise1(23.0 * a + 0.03 * beat) + 0.4 * il_noise1(61.0 * a - 0.02 * beat + 17.0);
  float sk = il.q.x * smoothstep(0.02, 0.18, length(o));
  return 1.0 - sk + 2.0 * sk * st * st;
}

#endif

#ifdef fs_open
layout(location = 4) flat in vec4 m_prm;
layout(location = 5) in vec3 m_loc;
layout(location = 7) flat in vec4 m_piece;
layout(location = 0) out vec4 out_color;

// r: an open front face of the head is the nearest surface; g: the head's
// outer skin is. Light leaves through a cut in the outer skin, never through
// the inside of the shell seen past a natural gap or at the silhouette.
void fs_open() {
  uint row = elem_at(m_prm.x);
  if (gx_drop(elems.rows[row].gx, gl_FragCoord.xy)) discard;
  out_color = vec4(0.0);
  if (!gl_FrontFacing || elems.rows[row].a.y <= 0.5) return;
  bool open = face_open(row, m_piece.w > 0.5 ? m_piece.xyz : m_loc);
  ivec2 full = ivec2(gl_FragCoord.xy * il.s.xy / max(il.s.zw, vec2(1.0)));
  full = clamp(full, ivec2(0), ivec2(textureSize(il_depth, 0)) - 1);
  float scene = texelFetch(il_depth, full, 0).r;
  if (linear_depth(gl_FragCoord.z) > scene * 1.01 + 0.005) return;
  out_color = vec4(open ? 1.0 : 0.0, 1.0, 0.0, 0.0);
}
#endif

#if defined(vs_il_full) || defined(fs_shaft) || defined(fs_comp)
#ifdef vs_il_full
#define IL_VARYING out
#else
#define IL_VARYING in
#endif
layout(location = 0) IL_VARYING vec2 v_uv;
layout(location = 1) flat IL_VARYING vec2 v_centre;
layout(location = 2) flat IL_VARYING float v_front;  // 1: the centre is in front of the camera
#endif

#ifdef vs_il_full
void vs_il_full() {
  vec2 p = screen_corner(uint(gl_VertexIndex));
  gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
  v_uv = vec2(p.x, 1.0 - p.y);
  vec4 centre = il_center();
  v_front = centre.w > 1e-3 ? 1.0 : 0.0;
  v_centre = v_front > 0.5 ? il_uv(centre) : vec2(0.5);
}
#endif

#ifdef fs_shaft
layout(location = 0) out vec4 out_color;

void fs_shaft() {
  float last = il_sample(il_b, v_uv).r;
  float now = 0.0;
  if (v_front > 0.5) {
    now = il_gather(v_uv, v_centre, floor(gl_FragCoord.xy)) * il_attenuation(v_uv, v_centre) *
          il_streak(v_uv, v_centre);
  }
  // Openings that flicker on the beat fade the shafts in and out.
  out_color = vec4(mix(last, now, il.t.x), 0.0, 0.0, 0.0);
}
#endif

#ifdef fs_comp
layout(location = 0) out vec4 out_color;

// Shafts live in the air and in the holes, never over intact skin; the holes
// show the lit core and a little shaft.
void fs_comp() {
  vec4 src = texelFetch(il_a, ivec2(gl_FragCoord.xy), 0);
  float shaft = il_sample(il_b, v_uv).r;
  vec2 mask = il_sample(il_c, v_uv);
  float open = mask.r, skin = max(mask.g - mask.r, 0.0);
  float at = il_attenuation(v_uv, v_centre);
  float glow = il.q.y * open * (0.15 + 0.85 * at * at);
  out_color = vec4(src.rgb + il.col.rgb * (shaft * (1.0 - skin) * (1.0 - 0.7 * open) + glow), src.a);
}
#endif

#if defined(vs_dust) || defined(fs_dust)
#ifdef vs_dust
#define DUST_VARYING out
#else
#define DUST_VARYING in
#endif
layout(location = 0) DUST_VARYING vec2 d_q;
layout(location = 1) flat DUST_VARYING float d_lit;
#endif

#ifdef vs_dust
// Where mote `i` floats: a hashed direction and radius in the shell, pushed
// out by the burst, drifting on the beat clock (a path of its own per mote).
vec3 dust_point(uint i, out vec4 h) {
  uint k = i * 4u + 911u;
  h = vec4(hash1(k * 2654435761u), hash1(k * 2246822519u), hash1(k * 3266489917u), hash1(k * 668265263u));
  float z = 2.0 * h.x - 1.0, az = TAU * h.y;
  vec3 dir = vec3(sqrt(max(1.0 - z * z, 0.0)) * vec2(cos(az), sin(az)), z);
  float radius = mix(il.r.x, il.r.y, sqrt(h.z)) * (1.0 + 0.6 * il.col.w);
  float b = il.r.w;
  vec3 drift = 0.06 * vec3(sin(0.11 * b + 6.28 * h.w), sin(0.07 * b + 6.28 * h.x), sin(0.09 * b + 6.28 * h.y));
  return il.c.xyz + dir * radius + drift;
}

const vec2 DUST_CORNERS[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(-1.0, 1.0),
                                     vec2(1.0, -1.0), vec2(1.0, 1.0));

void vs_dust() {
  vec4 h;
  vec3 p = dust_point(uint(gl_InstanceIndex), h);
  uint row = il_row();
  vec4 clip = frame.vp * (elems.rows[row].m * vec4(rig_pos(row, p), 1.0));
  vec2 q = DUST_CORNERS[gl_VertexIndex % 6];
  d_q = q;
  d_lit = 0.0;
  // Culled motes (behind the camera or unlit) land outside the clip volume.
  gl_Position = vec4(0.0, 0.0, 2.0, 1.0);
  if (clip.w <= 1e-3) return;
  float lit = il_sample(il_b, il_uv(clip)).r * (0.4 + 0.6 * h.w) * il.q.z;
  if (lit < 1e-3) return;
  float size = il.q.w * (0.6 + 0.8 * h.z);
  d_lit = lit;
  gl_Position = vec4(clip.xy + q * size * 2.0 * frame.res.zw * clip.w, clip.zw);
}
#endif

#ifdef fs_dust
layout(location = 0) out vec4 out_color;

void fs_dust() {
  float scene = texelFetch(il_depth, ivec2(gl_FragCoord.xy), 0).r;
  if (linear_depth(gl_FragCoord.z) > scene) discard;
  out_color = vec4(il.col.rgb * exp(-3.0 * dot(d_q, d_q)) * d_lit, 0.0);
}
#endif
