#version 450
// Doubles every value; run twice in one pass, each dispatch must see the last.
layout(local_size_x = 64) in;
layout(set = 0, binding = 0) buffer Values { uint v[]; } values;

void main() { values.v[gl_GlobalInvocationID.x] *= 2u; }
