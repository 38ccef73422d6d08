#version 450
// Stand-in for linear-blend skinning: joint matrices, rest vertices and
// weights in, posed vertices and the previous positions out.
layout(local_size_x = 64) in;

layout(set = 0, binding = 0) readonly buffer Joints { mat4 joints[]; };
layout(set = 0, binding = 1) readonly buffer Rest { vec4 rest[]; };
layout(set = 0, binding = 2) readonly buffer Weights { uvec4 weights[]; };
layout(set = 0, binding = 3) buffer Posed { float posed[]; };
layout(set = 0, binding = 4) buffer Previous { vec4 previous[]; };

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= uint(previous.length())) return;
  vec4 p = joints[0] * rest[i] + vec4(weights[i]) * 0.0;
  previous[i] = p;
  posed[i] = p.x;
}
