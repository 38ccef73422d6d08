#version 450
// NV12 video frames to RGB: one triangle over the video's own target, each
// pixel reading its luma sample and the CbCr pair of its 2 x 2 block. Built
// twice: with VERTEX defined for the vertex stage.

#ifdef VERTEX
#pragma shader_stage(vertex)

void main() {
  const int i = gl_VertexIndex;
  const vec2 p = vec2(float((i * 2) & 2), float(i & 2));
  gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
}

#else
#pragma shader_stage(fragment)
#extension GL_EXT_samplerless_texture_functions : require

layout(std140, set = 0, binding = 0) uniform Colour {
  float bt709;       // above 0.5: the BT.709 matrix, else BT.601
  float full_range;  // above 0.5: samples use the whole 0..255 range
  vec2 pad;
} colour;
layout(set = 0, binding = 1) uniform texture2D luma;
layout(set = 0, binding = 2) uniform texture2D chroma;

layout(location = 0) out vec4 out_colour;

void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy);
  float y = texelFetch(luma, at, 0).r;
  vec2 c = texelFetch(chroma, at / 2, 0).rg - 128.0 / 255.0;
  if (colour.full_range < 0.5) {
    y = (y - 16.0 / 255.0) * (255.0 / 219.0);
    c *= 255.0 / 224.0;
  }
  vec3 rgb;
  if (colour.bt709 > 0.5) {
    rgb = vec3(y + 1.5748 * c.y, y - 0.187324 * c.x - 0.468124 * c.y, y + 1.8556 * c.x);
  } else {
    rgb = vec3(y + 1.402 * c.y, y - 0.344136 * c.x - 0.714136 * c.y, y + 1.772 * c.x);
  }
  out_colour = vec4(clamp(rgb, 0.0, 1.0), 1.0);
}
#endif
