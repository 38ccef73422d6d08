#version 450
// A clip layer, premultiplied by its opacity; the pipeline's blend makes it
// over, add or screen.
#extension GL_GOOGLE_include_directive : require
#include "present_common.glsl"

void main() {
  vec4 color = textureLod(sampler2D(tex_a, linear_sampler), v_uv, 0.0);
  float a = color.a * params.v.x;
  out_color = vec4(color.rgb * a, a);
}
