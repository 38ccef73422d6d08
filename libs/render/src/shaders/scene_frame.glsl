// The scene pass's frame uniform and its shading helpers.
#include "common.glsl"

layout(set = 0, binding = 0) uniform FrameBlock {
  mat4 view_proj;
  vec4 cam_pos;     // w: scene time
  vec4 cam_right;
  vec4 cam_up;
  vec4 cam_fwd;     // w: tan(fov / 2)
  vec4 bg_top;
  vec4 bg_horizon;  // w: aspect
  vec4 accent;      // w: fog distance
  vec4 light;       // w: intensity
  vec4 screen;      // x, y: size in pixels; z: minimum particle pixels
} frame;

const float PI = 3.14159265;

vec3 sky(vec3 d) {
  float y = d.y;
  vec3 c = mix(frame.bg_horizon.rgb, frame.bg_top.rgb, sstep(-0.05, 0.75, y));
  c = mix(c, 0.6 * frame.bg_top.rgb, sstep(0.0, -0.6, y));
  return c + 0.05 * frame.accent.rgb * exp(-7.0 * abs(y));
}

vec3 env(vec3 d, float r) {
  vec3 c = 2.5 * sky(d) + 0.5 * frame.bg_top.rgb + 0.012;
  c += frame.accent.rgb * 0.5 * exp(-abs(d.y) * mix(9.0, 2.0, r));
  c += vec3(pow(max(dot(d, frame.light.xyz), 0.0), mix(48.0, 3.0, r)) * mix(2.5, 0.35, r));
  return c;
}

float fog_amount(float dist) {
  float x = dist / max(frame.accent.w, 0.001);
  return 1.0 - exp(-2.2 * x * x);
}

uint pcg(uint v) {
  uint s = v * 747796405u + 2891336453u;
  uint w = ((s >> ((s >> 28u) + 4u)) ^ s) * 277803737u;
  return (w >> 22u) ^ w;
}

float unit(uint h) { return float(h >> 8u) / 16777216.0; }
