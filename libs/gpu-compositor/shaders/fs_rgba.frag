#version 450
#include "compositor.glsl"

void main() { frag = vec4(picture(uv).rgb, 1.0); }
