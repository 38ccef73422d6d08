#version 450
#include "compositor.glsl"

// BT.601 limited-range chroma; drawn at half size, each fragment samples the
// output once at its own centre, which averages the four pixels it covers.
void main() {
  vec3 c = picture(uv).rgb;
  float u = 0.501961 + dot(c, vec3(-0.148223, -0.290993, 0.439216));
  float v = 0.501961 + dot(c, vec3(0.439216, -0.367788, -0.071427));
  frag = vec4(u + dither(), v + dither(), 0.0, 1.0);
}
