#version 450
#extension GL_GOOGLE_include_directive : require
#include "post_common.glsl"

void main() { out_color = vec4(downsample13(v_uv), 1.0); }
