// Bloom: the bright parts prefiltered, taken down a chain of halves and back up.

const float BLOOM_THR = 1.5;
const float BLOOM_KNEE = 0.5;
const float BLOOM_CAP = 40.0;

vec3 tap(vec2 uv, vec2 t, float x, float y) { return sample_a(uv + vec2(x, y) * t).rgb; }

vec3 down13(vec2 uv) {
  vec2 t = 1.0 / vec2(textureSize(tex_a, 0));
  vec3 c = tap(uv, t, 0.0, 0.0) * 0.125;
  c += (tap(uv, t, -2.0, -2.0) + tap(uv, t, 2.0, -2.0) + tap(uv, t, -2.0, 2.0) + tap(uv, t, 2.0, 2.0)) * 0.03125;
  c += (tap(uv, t, 0.0, -2.0) + tap(uv, t, 0.0, 2.0) + tap(uv, t, -2.0, 0.0) + tap(uv, t, 2.0, 0.0)) * 0.0625;
  c += (tap(uv, t, -1.0, -1.0) + tap(uv, t, 1.0, -1.0) + tap(uv, t, -1.0, 1.0) + tap(uv, t, 1.0, 1.0)) * 0.125;
  return c;
}

// The 13 taps as five 2x2 boxes, each weighted down by its brightness: a
// sub-pixel spark landing on another texel each jittered frame no longer
// blinks a whole bloom blob.
vec3 down13_karis(vec2 uv) {
  vec2 t = 1.0 / vec2(textureSize(tex_a, 0));
  vec3 centre = tap(uv, t, 0.0, 0.0);
  vec3 inner = 0.25 * (tap(uv, t, -1.0, -1.0) + tap(uv, t, 1.0, -1.0) + tap(uv, t, -1.0, 1.0) + tap(uv, t, 1.0, 1.0));
  float w = 0.5 / (1.0 + lum(inner));
  vec3 sum = inner * w;
  float weights = w;
  for (int k = 0; k < 4; ++k) {
    float sx = (k & 1) == 0 ? -2.0 : 2.0, sy = (k & 2) == 0 ? -2.0 : 2.0;
    vec3 box = 0.25 * (centre + tap(uv, t, sx, sy) + tap(uv, t, sx, 0.0) + tap(uv, t, 0.0, sy));
    float bw = 0.125 / (1.0 + lum(box));
    sum += box * bw;
    weights += bw;
  }
  return sum / max(weights, 1e-6);
}

// Zero up to 1.0, then a quadratic ramp meeting br - 1.5 with matching slope at 2.0; relative to br.
float bloom_knee(float br) {
  float ramp = clamp(br - BLOOM_THR + BLOOM_KNEE, 0.0, 2.0 * BLOOM_KNEE);
  float soft = ramp * ramp / (4.0 * BLOOM_KNEE);
  return max(soft, br - BLOOM_THR) / max(br, 1e-4);
}

// The whole colour scaled by the knee, its brightest channel at most BLOOM_CAP.
vec3 bloom_prefilter(vec3 c) {
  float br = max(c.r, max(c.g, c.b));
  float k = bloom_knee(br);
  return c * (k * min(1.0, BLOOM_CAP / max(br * k, 1e-4)));
}

vec3 bloom_up(vec2 uv) {
  vec2 t = 1.0 / vec2(textureSize(tex_a, 0));
  vec3 sum = vec3(0.0);
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) sum += tap(uv, t, float(i), float(j)) * float((2 - abs(i)) * (2 - abs(j)));
  }
  return sum / 16.0 * frame.pd.x;
}

#ifdef fs_prefilter
void fs_prefilter() { out_color = vec4(bloom_prefilter(down13_karis(v_uv)), 1.0); }
#endif
#ifdef fs_down
void fs_down() { out_color = vec4(down13(v_uv), 1.0); }
#endif
#ifdef fs_up
void fs_up() { out_color = vec4(bloom_up(v_uv), 1.0); }
#endif
