#version 450
// The bright part of the image, with a soft knee, as the first bloom level.
#extension GL_GOOGLE_include_directive : require
#include "post_common.glsl"

void main() {
  vec3 c = downsample13(v_uv);
  float br = max(max(c.r, c.g), c.b);
  float threshold = post.d.y;
  float knee = threshold / 2.0;
  float soft = clamp(br - threshold + knee, 0.0, 2.0 * knee);
  soft = soft * soft / (4.0 * knee + 0.0001);
  float weight = max(soft, br - threshold) / max(br, 0.0001);
  // The cap keeps a single hot texel from growing into a flickering blob.
  out_color = vec4(min(c * weight, vec3(30.0)), 1.0);
}
