// The bindings of the "post" layout as the post chain reads them.
#extension GL_EXT_samplerless_texture_functions : require
#include "common.glsl"

layout(set = 0, binding = 0) uniform PostBlock {
  vec4 a;  // bloom strength, trails, chroma, kick
  vec4 b;  // kaleidoscope segments, flash, vignette, grain
  vec4 c;  // exposure, frame index, supersample factor, has history
  vec4 d;  // aspect, bloom threshold
} post;
layout(set = 0, binding = 1) uniform sampler linear_sampler;
layout(set = 0, binding = 2) uniform texture2D tex_a;
layout(set = 0, binding = 3) uniform texture2D tex_b;

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

vec4 sample_a(vec2 uv) { return textureLod(sampler2D(tex_a, linear_sampler), uv, 0.0); }
vec4 sample_b(vec2 uv) { return textureLod(sampler2D(tex_b, linear_sampler), uv, 0.0); }

// The 13-tap downsample of tex_a around uv.
vec3 downsample13(vec2 uv) {
  vec2 t = 1.0 / vec2(textureSize(tex_a, 0));
  vec3 c = 0.125 * sample_a(uv).rgb;
  c += 0.03125 * (sample_a(uv + vec2(-2, -2) * t) + sample_a(uv + vec2(2, -2) * t) +
                  sample_a(uv + vec2(-2, 2) * t) + sample_a(uv + vec2(2, 2) * t)).rgb;
  c += 0.0625 * (sample_a(uv + vec2(0, -2) * t) + sample_a(uv + vec2(0, 2) * t) +
                 sample_a(uv + vec2(-2, 0) * t) + sample_a(uv + vec2(2, 0) * t)).rgb;
  c += 0.125 * (sample_a(uv + vec2(-1, -1) * t) + sample_a(uv + vec2(1, -1) * t) +
                sample_a(uv + vec2(-1, 1) * t) + sample_a(uv + vec2(1, 1) * t)).rgb;
  return c;
}
