#version 450
// NV12 video frames to the video's own gamma-encoded RGB: one triangle over
// the target, luma and the half-size CbCr plane sampled at the same
// coordinate through a linear sampler, then the colour matrix rows. Built
// twice: with VERTEX defined for the vertex stage.

#ifdef VERTEX
#pragma shader_stage(vertex)

layout(location = 0) out vec2 nv12_uv_coord;

// A full-screen triangle from the vertex index alone; coordinate (0, 0) is
// the target's top left.
void vs_nv12() {
  const int i = gl_VertexIndex;
  const vec2 p = vec2(float((i << 1) & 2), float(i & 2));
  gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
  nv12_uv_coord = vec2(p.x, 1.0 - p.y);
}

void main() { vs_nv12(); }

#else
#pragma shader_stage(fragment)

layout(std140, set = 0, binding = 0) uniform Nv12Params {
  vec4 r;
  vec4 g;
  vec4 b;
} nv12;
layout(set = 0, binding = 1) uniform sampler nv12_samp;
layout(set = 0, binding = 2) uniform texture2D nv12_y;
layout(set = 0, binding = 3) uniform texture2D nv12_uv;

layout(location = 0) in vec2 nv12_uv_coord;
layout(location = 0) out vec4 nv12_out;

vec3 nv12_rgb(vec2 coord) {
  const float y = textureLod(sampler2D(nv12_y, nv12_samp), coord, 0.0).r;
  const vec2 c = textureLod(sampler2D(nv12_uv, nv12_samp), coord, 0.0).rg;
  const vec4 v = vec4(y, c, 1.0);
  return clamp(vec3(dot(nv12.r, v), dot(nv12.g, v), dot(nv12.b, v)), 0.0, 1.0);
}

void fs_nv12() { nv12_out = vec4(nv12_rgb(nv12_uv_coord), 1.0); }

void main() { fs_nv12(); }
#endif
