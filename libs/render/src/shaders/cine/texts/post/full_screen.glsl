// The stages every post program is drawn with: one screen triangle, and the uv and colour
// each fragment entry point reads and writes.

#ifdef vs_full
layout(location = 0) out vec2 v_uv;
void vs_full() {
  vec2 p = screen_corner(uint(gl_VertexIndex));
  gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
  v_uv = vec2(p.x, 1.0 - p.y);
}
#endif

#if defined(fs_fog) || defined(fs_fog_blur_h) || defined(fs_fog_blur_v) || defined(fs_compose) || \
    defined(fs_taa) || defined(fs_dof_seed) || defined(fs_dof) || defined(fs_mblur) || defined(fs_prefilter) || \
    defined(fs_down) || defined(fs_up) || defined(fs_tonemap) || defined(fs_glow_h) || defined(fs_glow_v)
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;
ivec2 frag_pixel() { return pixel_of(gl_FragCoord.xy); }
#endif
