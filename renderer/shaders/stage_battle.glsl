#version 450
// The battle scene: textured quads placed in 3-D (bars, strip, cards,
// big-gift pieces) and the composite of the HDR words. Built four times,
// with one of VS_QUAD, FS_QUAD, VS_WORDS or FS_WORDS defined.

#if defined(VS_QUAD) || defined(VS_WORDS)
#pragma shader_stage(vertex)
#else
#pragma shader_stage(fragment)
#endif

layout(std140, set = 0, binding = 0) uniform Quad {
  mat4 mvp;
  vec4 tint;  // premultiplied
  vec4 uv;    // u left, u right, v top, v bottom
} quad;
layout(set = 0, binding = 1) uniform texture2D picture;
layout(set = 0, binding = 2) uniform sampler picture_sampler;

#if defined(VS_QUAD)
layout(location = 0) out vec2 out_uv;

const vec2 kCorners[6] = vec2[](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));

void main() {
  const vec2 corner = kCorners[gl_VertexIndex];
  gl_Position = quad.mvp * vec4(corner - 0.5, 0.0, 1.0);
  out_uv = vec2(mix(quad.uv.x, quad.uv.y, corner.x), mix(quad.uv.w, quad.uv.z, corner.y));
}

#elif defined(FS_QUAD)
layout(location = 0) in vec2 in_uv;
layout(location = 0) out vec4 out_colour;

void main() { out_colour = texture(sampler2D(picture, picture_sampler), in_uv) * quad.tint; }

#elif defined(VS_WORDS)
layout(location = 0) out vec2 out_uv;

void main() {
  const int i = gl_VertexIndex;
  const vec2 p = vec2(float((i * 2) & 2), float(i & 2));
  gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
  out_uv = vec2(p.x, 1.0 - p.y);
}

#else
layout(location = 0) in vec2 in_uv;
layout(location = 0) out vec4 out_colour;

// The HDR words brought into the displayable range with an exposure of 1.4,
// premultiplied by their coverage.
void main() {
  const vec4 c = texture(sampler2D(picture, picture_sampler), in_uv);
  const float a = clamp(c.a, 0.0, 1.0);
  out_colour = vec4((1.0 - exp(-1.4 * c.rgb)) * a, a);
}
#endif
