// Tone map: the curves, the grade after them, sRGB and the output dither.

const float ACES_GAIN = 2.0;
const float AGX_GAIN = 2.1;

float srgb_enc1(float x) {
  x = clamp(x, 0.0, 1.0);
  // 1.055·x^(1/2.4) − 0.055, written so that 1 encodes to exactly 1.
  return x <= 0.0031308 ? 12.92 * x : 1.055 * (pow(x, 1.0 / 2.4) - 1.0) + 1.0;
}
float srgb_dec1(float x) {
  x = clamp(x, 0.0, 1.0);
  return x <= 0.04045 ? x / 12.92 : pow((x + 0.055) / 1.055, 2.4);
}
vec3 srgb_enc(vec3 c) { return vec3(srgb_enc1(c.r), srgb_enc1(c.g), srgb_enc1(c.b)); }
vec3 srgb_dec(vec3 c) { return vec3(srgb_dec1(c.r), srgb_dec1(c.g), srgb_dec1(c.b)); }

// The fitted RRT and sRGB output transform.
vec3 aces(vec3 c) {
  const mat3 into = mat3(vec3(0.59719, 0.07600, 0.02840), vec3(0.35458, 0.90834, 0.13383),
                         vec3(0.04823, 0.01566, 0.83777));
  const mat3 out_of = mat3(vec3(1.60475, -0.10208, -0.00327), vec3(-0.53108, 1.10813, -0.07276),
                           vec3(-0.07367, -0.00605, 1.07602));
  vec3 v = into * (max(c, vec3(0.0)) * ACES_GAIN);
  vec3 f = (v * (v + 0.0245786) - 0.000090537) / (v * (0.983729 * v + 0.4329510) + 0.238081);
  return clamp(out_of * f, 0.0, 1.0);
}

// The base curve on sRGB primaries with the punchy look; `saturation` is the look's.
vec3 agx(vec3 c, float saturation) {
  const mat3 inset = mat3(vec3(0.842479062253094, 0.0423282422610123, 0.0423756549057051),
                          vec3(0.0784335999999992, 0.878468636469772, 0.0784336),
                          vec3(0.0792237451477643, 0.0791661274605434, 0.879142973793104));
  const mat3 outset = mat3(vec3(1.19687900512017, -0.0528968517574562, -0.0529716355144438),
                           vec3(-0.0980208811401368, 1.15190312990417, -0.0980434501171241),
                           vec3(-0.0990297440797205, -0.0989611768448433, 1.15107367264116));
  const float lo = -12.47393, hi = 4.026069;
  vec3 v = inset * (max(c, vec3(0.0)) * AGX_GAIN);
  v = (clamp(log2(max(v, vec3(1e-10))), lo, hi) - lo) / (hi - lo);
  vec3 v2 = v * v, v4 = v2 * v2;
  v = 15.5 * v4 * v2 - 40.14 * v4 * v + 31.96 * v4 - 6.868 * v2 * v + 0.4298 * v2 + 0.1191 * v - 0.00232;
  v = pow(max(v, vec3(0.0)), vec3(1.35));
  float l = lum(v);
  v = l + (v - l) * saturation;
  // The curve's output is display-encoded: decoded here, the hardware encode gives it back.
  return srgb_dec(outset * v);
}

vec3 tone_curve(vec3 c) {
  return frame.pb.z > 0.5 ? aces(c) : agx(c, frame.env.w > 0.0 ? frame.env.w : 1.4);
}

vec3 grade_after(vec3 o, float saturation, float contrast) {
  if (saturation > 0.0 && saturation != 1.0) {
    float l = lum(o);
    o = max(l + (o - l) * saturation, vec3(0.0));
  }
  if (contrast > 0.0 && contrast != 1.0) o = 0.18 * pow(max(o, vec3(0.0)) / 0.18, vec3(contrast));
  return clamp(o, 0.0, 1.0);
}

uint pixel_key(ivec2 px) { return uint(px.x) + uint(px.y) * 65537u; }

// Triangular noise in (-1, 1), the same on all channels.
float tpdf(ivec2 px, uint frame_i) {
  uint h = hash2u(pixel_key(px), frame_i ^ 0x5bd1e995u);
  return hash1(h) + hash1(hash_u(h)) - 1.0;
}

// Breaks dark gradients into noise of one output step; black and full white stay exact.
vec3 dither_out(vec3 o, ivec2 px, uint frame_i) {
  vec3 e = srgb_enc(o);
  vec3 amp = clamp(min(e, 1.0 - e) * 255.0, 0.0, 1.0);
  return srgb_dec(e + amp * tpdf(px, frame_i) / 255.0);
}

vec4 tonemap(vec2 uv, ivec2 px) {
  vec2 q = (uv - 0.5) * vec2(frame.cam.w, 1.0);
  float chroma = frame.pa.y * (1.0 + 1.5 * frame.au.x);
  vec3 c;
  if (chroma > 0.0) {
    vec2 off = (uv - 0.5) * chroma * 0.008 * length(q);
    c = vec3(sample_a(uv + off).r, sample_a(uv).g, sample_a(uv - off).b);
  } else {
    c = sample_a(uv).rgb;
  }
  c += textureLod(sampler2D(tex_b, lin), uv, 0.0).rgb * frame.pa.x * 0.2;
  float flash = frame.pb.y;
  c = c * (1.0 + 1.5 * flash) + 0.02 * flash;
  c *= 1.0 - frame.pa.z * smoothstep(0.35, 1.25, 1.25 * length(q));
  c *= frame.pb.x;
  vec3 o = grade_after(tone_curve(c), frame.pe.x, frame.pe.y);
  // Grain is strongest in the mids, none in black and full white.
  float g = (hash1(hash2u(pixel_key(px), to_u32(frame.jit.z))) - 0.5) * frame.pa.w;
  float l = lum(o);
  o = max(o + g * 0.08 * sqrt(max(l, 0.0)) * (1.0 - l), vec3(0.0));
  return vec4(dither_out(o, px, to_u32(frame.jit.z)), 1.0);
}

#ifdef fs_tonemap
void fs_tonemap() { out_color = tonemap(v_uv, frag_pixel()); }
#endif
