#version 450
#include "compositor.glsl"

// Premultiplied: with its blend the layer only lightens what lies below.
void main() {
  vec4 c = layer_function();
  frag = vec4(c.rgb * c.a, c.a);
}
