// Test harness of the effect program: case i evaluates one of its helpers
// on its inputs.
struct ProbeCase {
  uvec4 head;  // helper
  vec4 a;
  vec4 b;
};
layout(set = 2, binding = 0, std430) readonly buffer Cases { ProbeCase cases[]; };
layout(set = 2, binding = 1, std430) writeonly buffer Results { vec4 results[]; };

#ifdef cs_probe
layout(local_size_x = 1) in;

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= uint(cases.length())) return;
  ProbeCase c = cases[i];
  vec4 x = vec4(0.0);
  switch (c.head.x) {
    case 0u: x.x = focus_depth(c.b.x, c.a, c.b.y, c.b.z); break;
    case 1u: x.x = hash3(c.a.xyz); break;
    case 2u: x.x = noise3(c.a.xyz); break;
    case 3u: x.x = fbm3(c.a.xyz); break;
    case 4u: x.x = fbm2(c.a.xy); break;
    case 5u: x.x = win(c.a.x); break;
    case 6u: x.x = dither(c.a.xy); break;
    case 7u: x.xyz = rainbow(c.a.x); break;
    case 8u: x.x = srgb_encode(c.a.x); break;
    case 9u: x.xyz = rot3(c.a.xyz, c.b.xyz, c.b.w); break;
    case 10u: x.x = hash1(c.a.x); break;
    default: break;
  }
  results[i] = x;
}
#endif
