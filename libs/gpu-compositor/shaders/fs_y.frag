#version 450
#include "compositor.glsl"

// BT.601 limited-range luma.
void main() {
  vec3 c = picture(uv).rgb;
  frag = vec4(0.062745 + dot(c, vec3(0.256788, 0.504129, 0.097906)) + dither(), 0.0, 0.0, 1.0);
}
