#version 450
#define CUTOUT_GROUP
#define GRADE_GROUP
#include "compositor.glsl"

void main() {
  vec4 c = cutout_function();
  frag = vec4(grade(c.rgb), c.a);
}
