// The wire glow blur, horizontal then vertical.

vec4 glow_blur(vec2 uv, vec2 dir) {
  float r = max(frame.cnt.y, 1.0);
  float sigma = r / 2.0;
  vec2 t = dir / vec2(textureSize(tex_a, 0));
  vec3 sum = vec3(0.0);
  float weights = 0.0;
  for (int i = -12; i <= 12; ++i) {
    float x = float(i) / 12.0 * r;
    float w = exp(-x * x / (2.0 * sigma * sigma));
    sum += w * sample_a(uv + x * t).rgb;
    weights += w;
  }
  return vec4(sum / weights, 1.0);
}

#ifdef fs_glow_h
void fs_glow_h() { out_color = glow_blur(v_uv, vec2(1.0, 0.0)); }
#endif
#ifdef fs_glow_v
void fs_glow_v() { out_color = glow_blur(v_uv, vec2(0.0, 1.0)); }
#endif
