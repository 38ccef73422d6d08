// Inner light of a face model: openings, light shafts, composition and dust. Stand-ins of
// their interfaces until the inner light programs are written.

// Group 2 "inner light": its 112-byte uniform, three filterable images and
// one read with loads.
layout(set = 2, binding = 0) uniform InnerBlock { vec4 rows[7]; } inner_u;
layout(set = 2, binding = 1) uniform texture2D inner_a;
layout(set = 2, binding = 2) uniform texture2D inner_b;
layout(set = 2, binding = 3) uniform texture2D inner_c;
layout(set = 2, binding = 4) uniform texture2D inner_depth;

#if defined(vs_il_full) || defined(vs_dust)
void main() {
  gl_Position = vec4(screen_corner(uint(gl_VertexIndex)) * 2.0 - 1.0, 0.0, 1.0) + inner_u.rows[0] * 0.0;
}
#endif

#if defined(fs_open) || defined(fs_shaft) || defined(fs_comp) || defined(fs_dust)
layout(location = 0) out vec4 out_color;

void main() {
  vec2 uv = gl_FragCoord.xy * frame.res.zw;
  vec4 sum = inner_u.rows[0] + textureLod(sampler2D(inner_a, lin), uv, 0.0) +
             textureLod(sampler2D(inner_b, lin), uv, 0.0) + textureLod(sampler2D(inner_c, lin), uv, 0.0) +
             texelFetch(inner_depth, ivec2(0), 0);
  out_color = sum * 0.0;
}
#endif
