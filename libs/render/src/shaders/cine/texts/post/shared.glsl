// Post chain: fog, floor reflections, composition, antialiasing, depth of field, motion blur, bloom and tone mapping.
// Each pass has a file of its own; this first one holds group 1 and the helpers they share.

// Group 1 "cine io" as the post programs read it: the pass's inputs a and b,
// the linear depth c (loads only), the key light's shadow map and its
// comparison sampler.
layout(set = 1, binding = 0) uniform texture2D tex_a;
layout(set = 1, binding = 1) uniform texture2D tex_b;
layout(set = 1, binding = 2) uniform texture2D tex_c;
layout(set = 1, binding = 3) uniform texture2D shadow_tex;
layout(set = 1, binding = 4) uniform samplerShadow shadow_cmp;

// Pixel helpers.
ivec2 clamped(ivec2 px, ivec2 size) { return clamp(px, ivec2(0), size - 1); }
ivec2 pixel_of(vec2 p) { return ivec2(clamp(floor(p), -1.0e9, 1.0e9)); }

float depth_at(ivec2 px) { return texelFetch(tex_c, clamped(px, textureSize(tex_c, 0)), 0).r; }
float depth_uv(vec2 uv) { return depth_at(pixel_of(uv * frame.res.xy)); }
vec4 sample_a(vec2 uv) { return textureLod(sampler2D(tex_a, lin), uv, 0.0); }

// Interleaved gradient noise: well spread over every 3x3 block, and a
// stratified walk over 64 frames that the blurs and the antialiasing average.
float ign(vec2 px, float frame_i) {
  vec2 p = px + 5.588238 * mod(max(frame_i, 0.0), 64.0);
  return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715))));
}
