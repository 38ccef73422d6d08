#version 450
// Instanced meshes: the model matrix columns come per instance.
#extension GL_GOOGLE_include_directive : require
#include "scene_frame.glsl"

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 m0;
layout(location = 4) in vec4 m1;
layout(location = 5) in vec4 m2;
layout(location = 6) in vec4 m3;
layout(location = 7) in vec4 color;
layout(location = 8) in vec4 params;

layout(location = 0) out vec3 v_world;
layout(location = 1) out vec3 v_normal;
layout(location = 2) out vec2 v_uv;
layout(location = 3) out vec4 v_color;
layout(location = 4) out vec4 v_params;

void main() {
  vec3 world = m0.xyz * position.x + m1.xyz * position.y + m2.xyz * position.z + m3.xyz;
  // The columns are a rotation times a per-axis scale, so dividing each by
  // its squared length gives the inverse transpose.
  v_normal = m0.xyz * (normal.x / max(dot(m0.xyz, m0.xyz), 1e-12)) +
             m1.xyz * (normal.y / max(dot(m1.xyz, m1.xyz), 1e-12)) +
             m2.xyz * (normal.z / max(dot(m2.xyz, m2.xyz), 1e-12));
  v_world = world;
  v_uv = uv;
  v_color = color;
  v_params = params;
  gl_Position = frame.view_proj * vec4(world, 1.0);
}
