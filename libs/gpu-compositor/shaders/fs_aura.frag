#version 450
#define CUTOUT_GROUP
#include "compositor.glsl"

// cut: colour already scaled by strength, ring width. Adds light around the person.
void main() {
  Placed o = placed(uv);
  float here = person(o.st);
  float near = 0.0;
  for (int i = 0; i < 12; ++i) {
    vec2 d = vec2(cos(float(i) * 0.5236), sin(float(i) * 0.5236)) * cut.w;
    near = max(near, max(person(o.st + d), person(o.st + d * 0.5)));
  }
  float g = clamp(near - here, 0.0, 1.0) * shown(o);
  frag = vec4(cut.rgb * g, 0.0);
}
