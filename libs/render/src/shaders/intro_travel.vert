#version 450
// The travel sparks between the head and the lens.
#extension GL_GOOGLE_include_directive : require
#include "intro_points.glsl"

void main() { spark(0.6); }
