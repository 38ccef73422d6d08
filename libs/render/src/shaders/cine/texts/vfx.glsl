// Face-scene effects: a module of its own, with its own groups and none of the cinematic
// frame. Stand-ins of their interfaces until the effect programs are written.
#version 450
#extension GL_EXT_samplerless_texture_functions : require

// "vfx frame" (uniform, effect instances, scene colour, depth read with
// loads, sampler) and "vfx atlas".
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

#if defined(vs_quad) || defined(vs_full)
void main() {
  uint i = uint(gl_VertexIndex);
  vec2 p = vec2(float((i << 1u) & 2u), float(i & 2u));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0) + vfx_vertex_touch() * 0.0;
}
#endif

#ifdef fs_copy
layout(location = 0) out vec4 out_color;

void main() { out_color = vfx_fragment_touch(gl_FragCoord.xy) * 0.0; }
#endif

#ifdef fs_vfx
layout(location = 0) out vec4 out_color;
layout(location = 1) out vec4 out_focus_depth;

void main() {
  out_color = vfx_fragment_touch(gl_FragCoord.xy) * 0.0;
  out_focus_depth = vec4(1.0);
}
#endif
