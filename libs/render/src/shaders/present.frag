#version 450
// The scene images into the output: at the ends the exact texels of one
// image (a finished wipe hands over the scene image byte for byte), between
// them a crossfade or one of the wipes.
#extension GL_GOOGLE_include_directive : require
#include "wipes.glsl"

void main() {
  float w = params.v.x;
  ivec2 pixel = ivec2(gl_FragCoord.xy);
  if (w <= 0.0) {
    out_color = texelFetch(tex_a, min(pixel, textureSize(tex_a, 0) - 1), 0);
    return;
  }
  if (w >= 1.0) {
    out_color = texelFetch(tex_b, min(pixel, textureSize(tex_b, 0) - 1), 0);
    return;
  }
  vec3 c;
  switch (int(floor(params.v.y + 0.5))) {
    case 1: c = portal(v_uv, w); break;
    case 2: c = dissolve(v_uv, w); break;
    case 3: c = morph(v_uv, w); break;
    case 4: c = whip(v_uv, w); break;
    case 5: c = light_wipe(v_uv, w); break;
    case 6: c = fold(v_uv, w); break;
    case 7: c = shatter(v_uv, w); break;
    default: {
      vec3 a = texelFetch(tex_a, min(pixel, textureSize(tex_a, 0) - 1), 0).rgb;
      vec3 b = texelFetch(tex_b, min(pixel, textureSize(tex_b, 0) - 1), 0).rgb;
      c = mix(a, b, w);
    }
  }
  out_color = vec4(clamp(c, 0.0, 1.0), 1.0);
}
