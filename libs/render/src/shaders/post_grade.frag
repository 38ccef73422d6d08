#version 450
// Bloom, flash, vignette, grain, exposure and the filmic curve; a
// supersampled image is resolved after tone mapping with a box filter.
#extension GL_GOOGLE_include_directive : require
#include "post_common.glsl"

vec3 aces(vec3 x) { return clamp(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }

float grain_hash(uint x, uint y, uint z) {
  uint v = x * 1664525u + y * 1013904223u + z * 2654435769u;
  v = (v ^ (v >> 16u)) * 2246822519u;
  v = (v ^ (v >> 13u)) * 3266489917u;
  v = v ^ (v >> 16u);
  return float(v >> 8u) / 16777216.0;
}

void main() {
  int s = max(int(post.c.z), 1);
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(tex_a, 0) - 1;
  vec3 bloom = sample_b(v_uv).rgb * post.a.x * 0.22;
  float flash = post.a.w * post.b.y;
  vec2 q = (v_uv - 0.5) * vec2(post.d.x, 1.0);
  float vignette = 1.0 - post.b.z * smoothstep(0.35, 1.25, 1.25 * length(q));
  float g = (grain_hash(uint(pixel.x), uint(pixel.y), uint(post.c.y)) - 0.5) * post.b.w;
  vec3 sum = vec3(0.0);
  for (int y = 0; y < s; ++y) {
    for (int x = 0; x < s; ++x) {
      vec3 texel = texelFetch(tex_a, min(pixel * s + ivec2(x, y), last), 0).rgb;
      // Flash brightens what is there plus a faint lift, so blacks never wash to grey.
      vec3 color = (texel + bloom) * (1.0 + 1.5 * flash) + 0.02 * flash;
      color *= vignette;
      color = max(color * (1.0 + 2.0 * g) + 0.04 * g, 0.0);
      sum += aces(color * post.c.x);
    }
  }
  out_color = vec4(sum / float(s * s), 1.0);
}
