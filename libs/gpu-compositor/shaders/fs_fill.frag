#version 450
#define CUTOUT_GROUP
#include "compositor.glsl"

// cut: strength, unused, cover scale x, y. With its blend the result is
// 2 x source x destination, so 0.5 leaves the picture as it was.
void main() {
  Placed o = placed(uv);
  vec3 f = picture_level0(0.5 + (o.st - 0.5) * cut.zw).rgb;
  float l = dot(f, vec3(0.299, 0.587, 0.114));
  float k = smoothstep(0.35, 0.65, person(o.st)) * shown(o) * cut.x * smoothstep(0.02, 0.4, l);
  vec3 tint = min(f / max(l, 0.001), vec3(2.0));
  frag = vec4(0.5 * mix(vec3(1.0), tint, k), 1.0);
}
