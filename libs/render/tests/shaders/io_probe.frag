#version 450
// Reads back what a "cine io" group binds for a material: the normal,
// occlusion and emissive textures (red of each) and the material uniform.
layout(set = 1, binding = 8) uniform texture2D io_normal;
layout(set = 1, binding = 9) uniform texture2D io_occlusion;
layout(set = 1, binding = 10) uniform texture2D io_emissive;
layout(set = 1, binding = 11) uniform MaterialBlock { vec4 rows[5]; } material;
layout(set = 1, binding = 12) uniform sampler material_s;

layout(location = 0) out vec4 color;

void main() {
  const vec2 uv = vec2(0.5);
  color = vec4(texture(sampler2D(io_normal, material_s), uv).r, texture(sampler2D(io_occlusion, material_s), uv).r,
               texture(sampler2D(io_emissive, material_s), uv).r, material.rows[0].x);
}
