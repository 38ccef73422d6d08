#version 450
#define CUTOUT_GROUP
#include "compositor.glsl"

void main() { frag = cutout_function(); }
