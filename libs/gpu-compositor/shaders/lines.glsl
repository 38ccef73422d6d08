// The light lines: each a core of its width with a glow around it, added to
// what lies below.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 frag;

layout(set = 0, binding = 0) uniform LinesUniform {
  vec4 head;  // count, output width and height in pixels
  vec4 v[48];
} ln;

vec4 lines_function() {
  vec2 size = ln.head.yz;
  vec2 px = uv * size;
  vec3 colour = vec3(0.0);
  int count = min(int(ln.head.x), 16);
  for (int i = 0; i < count; ++i) {
    vec4 ends = ln.v[i * 3];
    vec4 tint = ln.v[i * 3 + 1];
    vec4 widths = ln.v[i * 3 + 2];
    vec2 a = ends.xy * size;
    vec2 ab = ends.zw * size - a;
    float h = clamp(dot(px - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
    float d = length(px - a - ab * h);
    float core = 1.0 - smoothstep(widths.x / 2.0 - 0.75, widths.x / 2.0 + 0.75, d);
    float glow = exp(-d * d / max(widths.y * widths.y, 1e-6)) * 0.6;
    colour += tint.rgb * tint.a * max(core, glow);
  }
  return vec4(colour, 0.0);
}
