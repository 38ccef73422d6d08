#version 450
// Stand-in for the effect copy pass.
#include "vfx_io.glsl"

layout(location = 0) out vec4 color;

void main() { color = vfx_fragment_touch(gl_FragCoord.xy) * 0.0; }
