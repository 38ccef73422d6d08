// Test harness of the post program: case i evaluates one of its helpers on
// its inputs, with the frame uniform of group 0.
struct ProbeCase {
  uvec4 head;  // helper, then integer arguments
  vec4 a;
  vec4 b;
};
struct ProbeResult {
  vec4 x;
  vec4 y;
};
layout(set = 2, binding = 0, std430) readonly buffer Cases { ProbeCase cases[]; };
layout(set = 2, binding = 1, std430) writeonly buffer Results { ProbeResult results[]; };

#ifdef cs_probe
layout(local_size_x = 1) in;

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= uint(cases.length())) return;
  ProbeCase c = cases[i];
  vec4 x = vec4(0.0), y = vec4(0.0);
  switch (c.head.x) {
    case 0u: x.x = fog_steps(c.a.x, c.a.y); break;
    case 1u: x.xy = fog_span(c.a.xyz, c.b.xyz); break;
    case 2u: x.x = coc(c.a.x); break;
    case 3u: x.x = float(dof_taps()); break;
    case 4u: x.x = bloom_knee(c.a.x); break;
    case 5u: x.xyz = bloom_prefilter(c.a.xyz); break;
    case 6u: x.xyz = aces(c.a.xyz); break;
    case 7u: x.xyz = agx(c.a.xyz, c.a.w); break;
    case 8u: x.xyz = grade_after(c.a.xyz, c.b.x, c.b.y); break;
    case 9u:
      x.xyz = srgb_enc(c.a.xyz);
      y.xyz = srgb_dec(srgb_enc(c.a.xyz));
      break;
    case 10u: x.xyz = mblur_velocity(c.a.xy, c.a.z); break;
    case 11u: x.xyz = dither_out(c.a.xyz, ivec2(c.head.yz), c.head.w); break;
    case 12u: x.x = tpdf(ivec2(c.head.yz), c.head.w); break;
    case 13u: x.x = hg(c.a.x, c.a.y); break;
    default: break;
  }
  results[i] = ProbeResult(x, y);
}
#endif
