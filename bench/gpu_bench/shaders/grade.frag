#version 450
// The per-pixel work of the benchmark: a gradient through contrast,
// brightness, gamma and saturation, as the CPU loop in grade.cpp does it.
layout(set = 0, binding = 0) uniform Params {
  vec4 grade;  // contrast, brightness, gamma, saturation
} params;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;

void main() {
  vec3 c = vec3(uv, 0.5);
  c = clamp((c - 0.5) * params.grade.x + 0.5 + params.grade.y, 0.0, 1.0);
  c = pow(max(c, vec3(1e-6)), vec3(params.grade.z));
  float luma = dot(c, vec3(0.299, 0.587, 0.114));
  c = clamp(luma + (c - luma) * params.grade.w, 0.0, 1.0);
  color = vec4(c, 1.0);
}
