// The bindings of the output stage and the helpers of the wipes.
#extension GL_EXT_samplerless_texture_functions : require
#include "common.glsl"

layout(set = 0, binding = 0) uniform ParamsBlock {
  vec4 v;  // present: incoming weight, wipe index, wipe seed, aspect; clip: opacity
} params;
layout(set = 0, binding = 1) uniform sampler linear_sampler;
layout(set = 0, binding = 2) uniform texture2D tex_a;  // outgoing image, or the clip image
layout(set = 0, binding = 3) uniform texture2D tex_b;  // incoming image

layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

vec3 sa(vec2 uv) { return textureLod(sampler2D(tex_a, linear_sampler), uv, 0.0).rgb; }
vec3 sb(vec2 uv) { return textureLod(sampler2D(tex_b, linear_sampler), uv, 0.0).rgb; }
