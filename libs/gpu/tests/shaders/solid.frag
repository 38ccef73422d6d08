#version 450
layout(set = 0, binding = 0) uniform Params {
  vec4 color;
  vec4 depth;
} params;
layout(location = 0) out vec4 color;

void main() { color = params.color; }
