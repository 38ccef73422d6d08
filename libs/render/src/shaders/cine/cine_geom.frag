#version 450
// Stand-in for the fragment programs on the geometry layout (geometry,
// post, eyes, grid, worlds, wire): reads the frame and every "cine io" binding.
#include "frame.glsl"
#include "io.glsl"

layout(location = 0) out vec4 color;

void main() {
  vec2 uv = gl_FragCoord.xy * frame.rows[25].zw;
  color = (frame_touch() + io_touch(uv)) * 0.0;
}
