// Group 1 "cine io" of the geometry and post programs, fragment stage only:
// pass inputs a, b and c (c the linear depth, read with loads), the shadow
// map with its comparison sampler, views d, e and f, the material's normal,
// occlusion and emissive textures, its 80-byte uniform and its sampler.
layout(set = 1, binding = 0) uniform texture2D io_a;
layout(set = 1, binding = 1) uniform texture2D io_b;
layout(set = 1, binding = 2) uniform texture2D io_depth;
layout(set = 1, binding = 3) uniform texture2D io_shadow;
layout(set = 1, binding = 4) uniform samplerShadow io_compare;
layout(set = 1, binding = 5) uniform texture2D io_d;
layout(set = 1, binding = 6) uniform texture2D io_e;
layout(set = 1, binding = 7) uniform texture2D io_f;
layout(set = 1, binding = 8) uniform texture2D io_normal;
layout(set = 1, binding = 9) uniform texture2D io_occlusion;
layout(set = 1, binding = 10) uniform texture2D io_emissive;
layout(set = 1, binding = 11) uniform MaterialBlock { vec4 rows[5]; } material;
layout(set = 1, binding = 12) uniform sampler io_material_s;

vec4 io_touch(vec2 uv) {
  vec4 sum = texture(sampler2D(io_a, io_material_s), uv) + texture(sampler2D(io_b, io_material_s), uv);
  sum += texelFetch(io_depth, ivec2(0), 0);
  sum += vec4(texture(sampler2DShadow(io_shadow, io_compare), vec3(uv, 0.5)));
  sum += texture(sampler2D(io_d, io_material_s), uv) + texture(sampler2D(io_e, io_material_s), uv);
  sum += texture(sampler2D(io_f, io_material_s), uv) + texture(sampler2D(io_normal, io_material_s), uv);
  sum += texture(sampler2D(io_occlusion, io_material_s), uv) + texture(sampler2D(io_emissive, io_material_s), uv);
  return sum + material.rows[0];
}
