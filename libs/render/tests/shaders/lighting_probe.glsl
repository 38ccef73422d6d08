// Test harness of the material dispatch and the environment texture,
// compiled after the shipped common declarations and the generated material
// text: case i calls `sv_material`, `env_spec` or samples the environment
// texture at a point and level.
struct ProbeCase {
  uvec4 head;  // what to evaluate, then the material id
  vec4 a;
  vec4 b;
  vec4 c;
  vec4 d;
};
layout(set = 2, binding = 0, std430) readonly buffer Cases { ProbeCase cases[]; };
layout(set = 2, binding = 1, std430) writeonly buffer Results { vec4 results[]; };

#ifdef cs_probe
layout(local_size_x = 1) in;

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= uint(cases.length())) return;
  ProbeCase p = cases[i];
  vec4 r = vec4(0.0);
  switch (p.head.x) {
    // color, alpha; emis; uv, time, beat; band
    case 0u: r = sv_material(p.head.y, p.a.xyz, p.a.w, p.b.xyz, p.c.xy, p.c.z, p.c.w, p.d); break;
    // direction, roughness
    case 1u: r = vec4(env_spec(p.a.xyz, p.a.w), 0.0); break;
    // u, v, level
    case 2u: r = textureLod(sampler2D(env_tex, env_s), p.a.xy, p.a.z); break;
    default: break;
  }
  results[i] = r;
}
#endif
