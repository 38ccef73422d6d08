#version 450
// Linear-blend skinning of one model instance, one invocation per vertex:
// the joint matrices blended by the vertex's weights turn its rest position
// and normal into the posed vertex the model passes draw, and the position
// it had before this frame is kept beside it for the motion passes.
layout(local_size_x = 64) in;

struct JointWeights {
  uvec4 joints;
  vec4 weights;
};

layout(set = 0, binding = 0) readonly buffer Rest { float rest[]; };  // position, normal, uv
layout(set = 0, binding = 1) readonly buffer Jw { JointWeights jw[]; };
layout(set = 0, binding = 2) readonly buffer Mats { mat4 mats[]; };
layout(set = 0, binding = 3) buffer Vb { float vb[]; };  // the model's vertices
layout(set = 0, binding = 4) buffer Prev { vec4 prev[]; };

// A joint past the matrices counts as the identity, as on the processor: the
// loader vouches only for joints with a weight, and a read past the buffer
// is undefined here.
mat4 joint_matrix(uint j) { return j < uint(mats.length()) ? mats[j] : mat4(1.0); }

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= uint(jw.length())) return;
  uint b = 8u * i;
  prev[i] = vec4(vb[b], vb[b + 1u], vb[b + 2u], 1.0);
  uvec4 j = jw[i].joints;
  vec4 w = jw[i].weights;
  // Summed slot by slot in the processor's order.
  mat4 m = joint_matrix(j.x) * w.x;
  m += joint_matrix(j.y) * w.y;
  m += joint_matrix(j.z) * w.z;
  m += joint_matrix(j.w) * w.w;
  vec4 p = m * vec4(rest[b], rest[b + 1u], rest[b + 2u], 1.0);
  vec3 nh = (m * vec4(rest[b + 3u], rest[b + 4u], rest[b + 5u], 0.0)).xyz;
  float len = length(nh);
  vec3 n = len > 0.0 ? nh / len : vec3(0.0);
  vb[b] = p.x;
  vb[b + 1u] = p.y;
  vb[b + 2u] = p.z;
  vb[b + 3u] = n.x;
  vb[b + 4u] = n.y;
  vb[b + 5u] = n.z;
  vb[b + 6u] = rest[b + 6u];
  vb[b + 7u] = rest[b + 7u];
}
