#version 450
// Stand-in for the effect draw: premultiplied colour and the depth-of-field depth.
#include "vfx_io.glsl"

layout(location = 0) out vec4 color;
layout(location = 1) out vec4 focus_depth;

void main() {
  color = vfx_fragment_touch(gl_FragCoord.xy) * 0.0;
  focus_depth = vec4(1.0);
}
