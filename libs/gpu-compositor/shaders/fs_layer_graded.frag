#version 450
#define GRADE_GROUP
#include "compositor.glsl"

void main() {
  vec4 c = layer_function();
  frag = vec4(grade(c.rgb), c.a);
}
