#version 450
#extension GL_GOOGLE_include_directive : require
#include "scene_frame.glsl"

layout(location = 0) in vec2 ndc;
layout(location = 0) out vec4 out_color;

void main() {
  float t = frame.cam_fwd.w;
  vec3 d = normalize(frame.cam_fwd.xyz + frame.cam_right.xyz * ndc.x * t * frame.bg_horizon.w +
                     frame.cam_up.xyz * ndc.y * t);
  out_color = vec4(sky(d), 1.0);
}
