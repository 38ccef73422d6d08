#version 450
// Counts the text particles a dispatch reaches, indexed as the text particle
// program indexes them: g = x + y·(groups in x)·256, those at or past n ignored.
layout(local_size_x = 256) in;
layout(set = 2, binding = 0, std430) buffer Count { uint n; uint reached; } count;

void main() {
  uint g = gl_GlobalInvocationID.x + gl_GlobalInvocationID.y * gl_NumWorkGroups.x * 256u;
  if (g < count.n) atomicAdd(count.reached, 1u);
}
