#version 450
layout(location = 0) in vec2 v_corner;
layout(location = 1) in vec3 v_color;
layout(location = 0) out vec4 out_color;

void main() {
  float d2 = dot(v_corner, v_corner);
  // Alpha 0: with the additive blend the target's alpha stays as it was.
  out_color = vec4(v_color * exp(-4.0 * d2) * (1.0 - smoothstep(0.8, 1.0, d2)), 0.0);
}
