// Test harness of the particle program: case i evaluates particle head.z of
// emitter row head.y at time a.x, with the frame uniform of group 0 and the
// particle group 1.
struct ProbeCase {
  uvec4 head;
  vec4 a;
};
struct ProbeResult {
  vec4 pos;
  vec4 prev;
  vec4 col;
};
layout(set = 2, binding = 0, std430) readonly buffer Cases { ProbeCase cases[]; };
layout(set = 2, binding = 1, std430) writeonly buffer Results { ProbeResult results[]; };

#ifdef cs_probe
layout(local_size_x = 1) in;

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= uint(cases.length())) return;
  ProbeCase c = cases[i];
  P p = evaluate(emits.rows[emit_at(c.head.y)], c.head.z, c.a.x);
  results[i] = ProbeResult(vec4(p.pos, p.facing), vec4(p.prev, 0.0), vec4(p.col, 0.0));
}
#endif
