#version 450
// Hash particles: every particle is derived from the system's seed, its
// instance index and the time; no buffers.
#extension GL_GOOGLE_include_directive : require
#include "scene_frame.glsl"

layout(set = 2, binding = 0) uniform ParticlesBlock {
  vec4 a;      // spread, speed, size, intensity
  vec4 color;
  vec4 push;
  uvec4 misc;  // seed, count
} sys;

layout(location = 0) out vec2 v_corner;
layout(location = 1) out vec3 v_color;

const vec2 kCorners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));

void main() {
  uint h0 = pcg(sys.misc.x ^ pcg(uint(gl_InstanceIndex)));
  uint h1 = pcg(h0), h2 = pcg(h1), h3 = pcg(h2), h4 = pcg(h3), h5 = pcg(h4), h6 = pcg(h5);
  vec3 start = vec3(unit(h0), unit(h1), unit(h2)) * 2.0 - 1.0;
  float z = unit(h3) * 2.0 - 1.0;
  float angle = unit(h4) * 6.2831853;
  float ring = sqrt(max(1.0 - z * z, 0.0));
  vec3 dir = vec3(ring * cos(angle), z, ring * sin(angle));

  float s = max(sys.a.x, 0.001);
  float t = frame.cam_pos.w;
  float speed = sys.a.y * (0.5 + unit(h5));
  vec3 travel = start + dir * speed * t / s;
  vec3 wrapped = (fract((travel + 1.0) * 0.5) * 2.0 - 1.0) * s;
  vec3 position = wrapped + sys.push.xyz;
  float edge = 1.0 - smoothstep(0.7 * s, s, length(wrapped));

  float depth = max(dot(position - frame.cam_pos.xyz, frame.cam_fwd.xyz), 0.0);
  float pixel = 2.0 * depth * frame.cam_fwd.w / frame.screen.y;
  float size = sys.a.z * (0.6 + 0.8 * unit(h6));
  float half_size = max(size / 2.0, pixel * frame.screen.z);
  // A widened particle keeps its total brightness; one of no size gives none.
  float energy = half_size > 0.0 ? (size / 2.0) * (size / 2.0) / (half_size * half_size) : 0.0;

  float near = smoothstep(0.15, 0.8, depth);
  float twinkle = 0.65 + 0.35 * sin(t * (1.5 + 3.0 * unit(h5)) + unit(h6) * 6.2831853);
  float fade = edge * near * (1.0 - fog_amount(length(position - frame.cam_pos.xyz)));

  vec2 corner = kCorners[gl_VertexIndex];
  vec3 world = position + (frame.cam_right.xyz * corner.x + frame.cam_up.xyz * corner.y) * half_size;
  v_corner = corner;
  v_color = sys.color.rgb * sys.a.w * energy * fade * twinkle;
  gl_Position = frame.view_proj * vec4(world, 1.0);
}
