#version 450
#include "compositor.glsl"

void main() { frag = layer_function(); }
