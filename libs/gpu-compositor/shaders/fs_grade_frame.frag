#version 450
#define GRADE_GROUP
#include "compositor.glsl"

void main() { frag = vec4(grade(picture(uv).rgb), 1.0); }
