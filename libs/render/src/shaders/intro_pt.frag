#version 450
// A hard-edged square spark with a slightly brighter centre, added with alpha 0.
layout(location = 0) in vec2 v_corner;
layout(location = 1) in vec4 v_color;
layout(location = 0) out vec4 out_color;

void main() {
  float centre = 1.0 - max(abs(v_corner.x), abs(v_corner.y));
  out_color = vec4(v_color.rgb * (1.0 + 0.6 * centre * centre) * 0.4, 0.0);
}
