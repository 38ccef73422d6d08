// Post chain: fog, floor reflections, composition, antialiasing, depth of field, motion blur,
// bloom and tone mapping. Stand-ins of their interfaces until the post programs are written.

// Group 1 "cine io" as the post programs read it: pass inputs a, b and c (c
// the linear depth, read with loads), the shadow map with its comparison
// sampler and views d, e and f.
layout(set = 1, binding = 0) uniform texture2D io_a;
layout(set = 1, binding = 1) uniform texture2D io_b;
layout(set = 1, binding = 2) uniform texture2D io_depth;
layout(set = 1, binding = 3) uniform texture2D io_shadow;
layout(set = 1, binding = 4) uniform samplerShadow io_compare;
layout(set = 1, binding = 5) uniform texture2D io_d;
layout(set = 1, binding = 6) uniform texture2D io_e;
layout(set = 1, binding = 7) uniform texture2D io_f;

#ifdef vs_full
void vs_full() {
  gl_Position = vec4(screen_corner(uint(gl_VertexIndex)) * 2.0 - 1.0, 0.0, 1.0);
}
#endif

#if defined(fs_fog) || defined(fs_fog_blur_h) || defined(fs_fog_blur_v) || defined(fs_compose) || \
    defined(fs_taa) || defined(fs_dof_seed) || defined(fs_dof) || defined(fs_mblur) || defined(fs_prefilter) || \
    defined(fs_down) || defined(fs_up) || defined(fs_tonemap) || defined(fs_glow_h) || defined(fs_glow_v)
layout(location = 0) out vec4 out_color;

void main() {
  vec2 uv = gl_FragCoord.xy * frame.res.zw;
  vec4 sum = textureLod(sampler2D(io_a, lin), uv, 0.0) + textureLod(sampler2D(io_b, lin), uv, 0.0);
  sum += texelFetch(io_depth, ivec2(0), 0);
  sum += vec4(textureLod(sampler2DShadow(io_shadow, io_compare), vec3(uv, 0.5), 0.0));
  sum += textureLod(sampler2D(io_d, lin), uv, 0.0) + textureLod(sampler2D(io_e, lin), uv, 0.0);
  sum += textureLod(sampler2D(io_f, lin), uv, 0.0);
  out_color = sum * 0.0;
}
#endif
