#version 450
#include "compositor.glsl"

// Premultiplied and at output size: drawn as it is.
void main() { frag = picture(uv); }
