#version 450
// Kaleidoscope, chromatic split and motion trails.
#extension GL_GOOGLE_include_directive : require
#include "post_common.glsl"

vec2 kaleidoscope(vec2 uv) {
  float n = post.b.x;
  if (n < 1.0) return uv;
  vec2 aspect = vec2(post.d.x, 1.0);
  vec2 q = (uv - 0.5) * aspect;
  float r = length(q);
  if (r == 0.0) return uv;
  float sector = 6.2831853 / n;
  float angle = atan(q.y, q.x);
  angle = abs((angle - sector * floor(angle / sector)) - sector / 2.0);
  return vec2(cos(angle), sin(angle)) * r / aspect + 0.5;
}

void main() {
  vec2 uv = kaleidoscope(v_uv);
  float chroma = post.a.z * (1.0 + 2.0 * post.a.w);
  vec3 color;
  if (chroma > 0.0) {
    vec2 offset = (uv - 0.5) * chroma * 0.012;
    color = vec3(sample_a(uv + offset).r, sample_a(uv).g, sample_a(uv - offset).b);
  } else {
    color = sample_a(uv).rgb;
  }
  if (post.a.y > 0.0 && post.c.w > 0.5) {
    vec3 previous = sample_b(v_uv).rgb;
    color = max(color, previous * post.a.y);
  }
  out_color = vec4(color, 1.0);
}
