// Test harness of the world programs: case i evaluates one helper or one
// vertex of the tunnel or the prism field on its inputs, against the element
// rows and the frame bound in group 0. It is compiled once for each world,
// with world_probe_tunnel, world_probe_prism or world_probe_march (the march
// world and its subjects) defined: each program holds only its world's
// helpers, so that the driver, which compiles the harness again for each
// frame it runs under, compiles one world at a time.
struct WorldCase {
  uvec4 head;  // helper, then integer arguments
  vec4 a;
  vec4 b;
  vec4 c;
  vec4 d;
};
struct WorldResult {
  vec4 r[5];
};
layout(set = 1, binding = 0, std430) readonly buffer Cases { WorldCase cases[]; };
layout(set = 1, binding = 1, std430) writeonly buffer Results { WorldResult results[]; };

#ifdef cs_probe
layout(local_size_x = 1) in;

vec4 shard_values(PrzS s) { return vec4(s.angle, s.radius, s.pitch, s.roll); }

void main() {
  uint n = gl_GlobalInvocationID.x;
  if (n >= uint(cases.length())) return;
  WorldCase c = cases[n];
  WorldResult o;
  for (int k = 0; k < 5; ++k) o.r[k] = vec4(0.0);
  uint row = elem_at(float(c.head.z));
  switch (c.head.x) {
#if defined(world_probe_tunnel)
    case 0u: o.r[0].x = tun_poly(c.a.x, c.a.y); break;
    case 1u: {
      TunVert v = tun_vertex(c.head.y, row);
      o.r[0] = v.clip;
      o.r[1] = vec4(v.world, v.ahead);
      o.r[2] = vec4(v.uv, v.assembly, float(v.part));
      break;
    }
    case 2u: {
      TunPanel panel = tun_panel(row, c.a.xy, c.head.w);
      o.r[0] = vec4(tun_shade(row, panel, c.a.xy, c.a.z, c.a.w, c.head.w, c.b.x, c.b.y, c.b.z), 0.0);
      o.r[1] = vec4(panel.x, panel.v, panel.q);
      break;
    }
#elif defined(world_probe_prism)
    case 3u: {
      PrzS s = prz_shard(c.head.y, c.head.z, c.a.x, c.head.w, c.b);
      o.r[0] = shard_values(s);
      o.r[1] = vec4(s.size, s.sign, 0.0, 0.0);
      break;
    }
    case 4u: {
      PrzVert v = prz_vertex(c.head.y, row);
      o.r[0] = v.clip;
      o.r[1] = vec4(v.world, v.ahead);
      o.r[2] = vec4(v.centre, v.assembly);
      o.r[3] = vec4(v.normal, float(v.part));
      o.r[4] = vec4(v.uv, v.hue, v.drive);
      break;
    }
    case 5u: o.r[0] = prz_glitch(row, c.head.y, c.head.w, c.a.x, c.a.y); break;
    case 6u: o.r[0].x = prz_wave(c.a.x, c.a.y); break;
    case 7u: {
      PrzLocal l = prz_local(c.head.y, c.a.x, c.a.y);
      o.r[0] = vec4(l.pos, 0.0);
      o.r[1] = vec4(l.normal, 0.0);
      o.r[2] = vec4(prz_uv(c.head.y / 3u, c.head.y % 3u), 0.0, 0.0);
      break;
    }
    case 8u: o.r[0] = vec4(prz_orient(c.a.xyz, c.b.x, c.b.y, c.b.z), 0.0); break;
    case 15u:
      o.r[0] = vec4(prz_shade(row, c.a.xyz, c.b.xyz, c.c.xy, c.a.w, c.c.w, c.head.w, c.b.w, c.c.z, c.d.x, c.d.y), 0.0);
      break;
#elif defined(world_probe_march)
    case 9u: {
      MarHit h = mar_map(mar_cfg(row, elem_at(float(row) + 1.0)), c.a.xyz);
      o.r[0] = vec4(h.d, h.step, h.mid, h.turning ? 1.0 : 0.0);
      o.r[1] = vec4(h.q, 0.0);
      o.r[2] = vec4(vec3(h.cell), 0.0);
      o.r[3] = vec4(h.p, 0.0);
      break;
    }
    case 10u: {
      MarFrag m = march_frag(row, normalize(c.a.xyz), c.a.w);
      o.r[0] = vec4(m.colour, m.depth);
      o.r[1].x = m.drawn ? 1.0 : 0.0;
      break;
    }
    case 11u: o.r[0].x = float(mar_code(row, c.head.y)); break;
    case 12u: o.r[0].x = sj_step(c.a.x, c.a.y); break;
    case 13u: o.r[0].x = sj_open(c.a.x); break;
    case 14u: {
      sj_b = elems.rows[row].k.x;
      sj_k = clamp(elems.rows[row].e.y, 0.0, 2.0);
      sj_tess_setup();
      SjD d = sj_map(sj_form(elems.rows[row].a.y), c.a.xyz);
      o.r[0] = vec4(d.d, float(d.part), 0.0, 0.0);
      break;
    }
#endif
    default: break;
  }
  results[n] = o;
}
#endif
