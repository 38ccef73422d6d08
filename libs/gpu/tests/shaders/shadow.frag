#version 450
// Compares the reference in the parameters against a depth texture.
layout(set = 0, binding = 0) uniform texture2D depth_tex;
layout(set = 0, binding = 1) uniform samplerShadow compare;
layout(set = 0, binding = 2) uniform Params {
  vec4 reference;
} params;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;

void main() { color = vec4(texture(sampler2DShadow(depth_tex, compare), vec3(uv, params.reference.x))); }
