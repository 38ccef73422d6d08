#version 450
// Stand-in for the inner light's fragment programs: the geometry bindings
// and the "inner light" group.
#include "frame.glsl"
#include "io.glsl"
#include "inner_io.glsl"

layout(location = 0) out vec4 color;

void main() {
  vec2 uv = gl_FragCoord.xy * frame.rows[25].zw;
  color = (frame_touch() + io_touch(uv) + inner_touch(uv)) * 0.0;
}
