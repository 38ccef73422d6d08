#version 450
// Writes each texel's own coordinates into a storage texture.
layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 0, binding = 0, rgba8) uniform writeonly image2D target;

void main() {
  ivec2 at = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(at, imageSize(target)))) return;
  imageStore(target, at, vec4(float(at.x) / 255.0, float(at.y) / 255.0, 0.0, 1.0));
}
