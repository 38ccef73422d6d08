#version 450
#include "lines.glsl"

void main() { frag = lines_function(); }
