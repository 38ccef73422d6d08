#version 450
layout(local_size_x = 64) in;
layout(set = 0, binding = 0) buffer Counters {
  uint count;
  uint largest;
  uint smallest;
} counters;

void main() {
  atomicAdd(counters.count, 1u);
  atomicMax(counters.largest, gl_GlobalInvocationID.x);
  atomicMin(counters.smallest, gl_GlobalInvocationID.x + 7u);
}
