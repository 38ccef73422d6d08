#version 450
// The swap morph's sparks.
#extension GL_GOOGLE_include_directive : require
#include "intro_points.glsl"

void main() { spark(0.25); }
