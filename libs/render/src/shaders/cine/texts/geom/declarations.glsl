// Cinematic geometry: generative worlds (GPU displaced or CPU instanced), the floor and the
// sky background, models, shadows and wire. Each entry point is compiled with a define that
// names it `main`; its stage inputs and outputs sit under that define.
// This first file holds what all of them read: group 1 and the mesh records; each subject
// follows in a file of its own, joined in the order the build lists them.

// Group 1 "cine io" as the geometry programs read it: the key light's shadow
// map and the material's textures, uniform and sampler.
layout(set = 1, binding = 0) uniform texture2D tex_base;    // base colour (of a face: its scan)
layout(set = 1, binding = 1) uniform texture2D tex_mr;      // metallic (blue) and roughness (green)
layout(set = 1, binding = 3) uniform texture2D io_shadow;
layout(set = 1, binding = 4) uniform samplerShadow io_compare;
layout(set = 1, binding = 5) uniform texture2D tex_normal;  // face skin normal map, also a gear part's
layout(set = 1, binding = 6) uniform texture2D tex_ao;      // face cavity map (red)
layout(set = 1, binding = 7) uniform texture2D tex_glow;    // the cage's blurred light on the skin
layout(set = 1, binding = 8) uniform texture2D io_normal;
layout(set = 1, binding = 9) uniform texture2D io_occlusion;
layout(set = 1, binding = 10) uniform texture2D io_emissive;
layout(set = 1, binding = 11, std140) uniform MaterialBlock { vec4 rows[5]; } material;
layout(set = 1, binding = 12) uniform sampler io_material_s;

struct GVertex {
  vec3 pos;
  vec3 normal;
};

struct GInst {
  mat4 m;    // instance matrix, mesh to element space
  vec4 col;  // tint; w = emissive share
  vec4 prm;  // element row, instance seed, build order, extra
};
