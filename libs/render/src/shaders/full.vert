#version 450
// One triangle covering the target; uv (0, 0) is the image's top-left.
layout(location = 0) out vec2 v_uv;

void main() {
  uint i = uint(gl_VertexIndex);
  vec2 p = vec2(float((i << 1u) & 2u), float(i & 2u));
  v_uv = vec2(p.x, 1.0 - p.y);
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
