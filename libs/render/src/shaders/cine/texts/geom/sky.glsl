// The sky pass: one screen triangle behind everything, coloured by the common text's sky.

#if defined(vs_sky) || defined(fs_sky)
#ifdef vs_sky
layout(location = 0) out vec2 v_uv;

void vs_sky() {
  vec2 p = screen_corner(uint(gl_VertexIndex));
  gl_Position = vec4(2.0 * p - 1.0, 1.0, 1.0);
  v_uv = vec2(p.x, 1.0 - p.y);
}
#else
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;

void fs_sky() { out_color = vec4(sky(ray_dir(v_uv), 0.0), 1.0); }
#endif
#endif
