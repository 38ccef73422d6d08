#extension GL_EXT_samplerless_texture_functions : require
// The face-scene effects declare their own groups and nothing of the
// cinematic frame: "vfx frame" (uniform, effect instances, scene colour,
// depth read with loads, sampler) and "vfx atlas".
layout(set = 0, binding = 0) uniform VfxFrame { vec4 rows[4]; } vframe;
layout(set = 0, binding = 1) readonly buffer VfxInstances { vec4 rows[]; } vfx_instances;
layout(set = 0, binding = 2) uniform texture2D vfx_scene;
layout(set = 0, binding = 3) uniform texture2D vfx_depth;
layout(set = 0, binding = 4) uniform sampler vfx_s;
layout(set = 1, binding = 0) uniform texture2D vfx_atlas;

vec4 vfx_vertex_touch() { return vframe.rows[0] + vfx_instances.rows[0]; }

vec4 vfx_fragment_touch(vec2 uv) {
  return vfx_vertex_touch() + texture(sampler2D(vfx_scene, vfx_s), uv) + texelFetch(vfx_depth, ivec2(0), 0) +
         texture(sampler2D(vfx_atlas, vfx_s), uv);
}
