// Group 2 "inner light": its 112-byte uniform, three filterable images and
// one read with loads.
layout(set = 2, binding = 0) uniform InnerBlock { vec4 rows[7]; } inner_u;
layout(set = 2, binding = 1) uniform texture2D inner_a;
layout(set = 2, binding = 2) uniform texture2D inner_b;
layout(set = 2, binding = 3) uniform texture2D inner_c;
layout(set = 2, binding = 4) uniform texture2D inner_depth;

vec4 inner_touch(vec2 uv) {
  return inner_u.rows[0] + texture(sampler2D(inner_a, lin), uv) + texture(sampler2D(inner_b, lin), uv) +
         texture(sampler2D(inner_c, lin), uv) + texelFetch(inner_depth, ivec2(0), 0);
}
