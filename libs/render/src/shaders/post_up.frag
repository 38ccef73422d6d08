#version 450
// A 3 x 3 tent over the smaller level; the pipeline adds it onto the target.
#extension GL_GOOGLE_include_directive : require
#include "post_common.glsl"

void main() {
  vec2 t = 1.0 / vec2(textureSize(tex_a, 0));
  vec3 c = 4.0 * sample_a(v_uv).rgb;
  c += 2.0 * (sample_a(v_uv + vec2(t.x, 0)) + sample_a(v_uv - vec2(t.x, 0)) + sample_a(v_uv + vec2(0, t.y)) +
              sample_a(v_uv - vec2(0, t.y))).rgb;
  c += (sample_a(v_uv + t) + sample_a(v_uv - t) + sample_a(v_uv + vec2(t.x, -t.y)) +
        sample_a(v_uv + vec2(-t.x, t.y))).rgb;
  out_color = vec4(c / 16.0, 1.0);
}
