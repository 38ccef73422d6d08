#version 450
// Red where the depth image holds something nearer than the far plane.
#extension GL_EXT_samplerless_texture_functions : require
layout(set = 0, binding = 0) uniform texture2D depth_tex;
layout(location = 0) out vec4 out_color;

void main() {
  float depth = texelFetch(depth_tex, ivec2(gl_FragCoord.xy), 0).r;
  out_color = depth < 1.0 ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
