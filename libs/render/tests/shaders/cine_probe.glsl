// Test harness of the cinematic programs: case i evaluates one helper of the
// shared declarations or the geometry program on its inputs, or reads one
// field of a record through the shader's declarations.
struct ProbeCase {
  uvec4 head;  // helper, then integer arguments
  vec4 a;
  vec4 b;
};
struct ProbeResult {
  uvec4 x;  // float results as their bits
  uvec4 y;
};
layout(set = 2, binding = 0, std430) readonly buffer Cases { ProbeCase cases[]; };
layout(set = 2, binding = 1, std430) writeonly buffer Results { ProbeResult results[]; };

#ifdef cs_probe
layout(local_size_x = 1) in;

uvec4 bits(vec4 v) { return floatBitsToUint(v); }
uvec4 bits(vec3 v) { return floatBitsToUint(vec4(v, 0.0)); }
uvec4 bits(float v) { return floatBitsToUint(vec4(v, 0.0, 0.0, 0.0)); }

vec4 frame_field(uint field, uint k) {
  switch (field) {
    case 0u: return frame.eye;
    case 1u: return frame.res;
    case 2u: return frame.cam;
    case 3u: return frame.fwd;
    case 4u: return frame.lights[k].pos;
    case 5u: return frame.lights[k].ex;
    case 6u: return frame.env;
    case 7u: return frame.pd;
    case 8u: return frame.pe;
    case 9u: return frame.vp[k];
    case 10u: return frame.shadow_vp[k];
    case 12u: return frame.jit;
    case 13u: return frame.lights[k].col;
    default: return frame.inv_vp[k];
  }
}

vec4 elem_field(uint row, uint field, uint k) {
  switch (field) {
    case 0u: return elems.rows[row].a;
    case 1u: return elems.rows[row].e;
    case 2u: return elems.rows[row].v;
    case 3u: return elems.rows[row].w[k];
    case 4u: return elems.rows[row].dv;
    case 5u: return elems.rows[row].dh;
    case 6u: return elems.rows[row].lc[k];
    case 7u: return elems.rows[row].bd;
    case 8u: return elems.rows[row].be;
    case 9u: return elems.rows[row].gx;
    case 11u: return elems.rows[row].b;
    case 12u: return elems.rows[row].c;
    case 13u: return elems.rows[row].d;
    default: return elems.rows[row].m[k];
  }
}

uvec4 emit_field(uint row, uint field, uint k) {
  switch (field) {
    case 0u: return emits.rows[row].u;
    case 1u: return emits.rows[row].v;
    case 2u: return bits(emits.rows[row].p);
    case 3u: return bits(emits.rows[row].c2);
    case 4u: return bits(emits.rows[row].m[k]);
    case 5u: return bits(emits.rows[row].f);
    default: return bits(emits.rows[row].vo2);
  }
}

GInst probe_instance(uint row, vec3 at, vec4 b) {
  mat4 m = mat4(1.0);
  m[3].xyz = at;
  return GInst(m, vec4(1.0), vec4(float(row), b.x, b.y, 0.0));
}

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= uint(cases.length())) return;
  ProbeCase c = cases[i];
  uvec4 x = uvec4(0u), y = uvec4(0u);
  switch (c.head.x) {
    case 0u: x.x = hash_u(c.head.y); break;
    case 1u: x = bits(hash1(c.head.y)); break;
    case 2u: x.x = hash2u(c.head.y, c.head.z); break;
    case 3u: x = bits(hash3f(c.a.xyz)); break;
    case 4u: x = bits(noise3(c.a.xyz)); break;
    case 5u: x = bits(linear_depth(c.a.x)); break;
    case 6u: x = bits(ray_dir(c.a.xy)); break;
    case 7u: x = bits(vec3(env_uv(c.a.xyz), 0.0)); break;
    case 8u:
      x = bits(vec4(env_spec(c.a.xyz, c.a.w), env_on() ? 1.0 : 0.0));
      y = bits(env_diffuse(c.a.xyz));
      break;
    case 9u: x = bits(sky(c.a.xyz, c.a.w)); break;
    case 10u: x.x = uint(sky_octaves(c.a.x)); break;
    case 11u: x = bits(floor_normal(c.a.xyz)); break;
    case 12u: x = bits(shadow_at(c.a.xyz, io_shadow, io_compare)); break;
    case 13u: x.x = gx_drop(c.a, c.b.xy) ? 1u : 0u; break;
    case 14u: {
      vec3 l;
      x = bits(light_in(c.head.y, c.a.xyz, l));
      y = bits(l);
      break;
    }
    case 15u: {
      uint row = elem_at(float(c.head.y));
      x = bits(instance_pos(world_kind(row), row, probe_instance(row, vec3(0.0), c.b), c.a.xyz));
      break;
    }
    case 16u: {
      uint row = elem_at(float(c.head.y));
      x = bits(streamed(world_kind(row), row, probe_instance(row, c.a.xyz, c.b).m)[3]);
      break;
    }
    case 17u: x.x = kept(c.b.xy, c.a.x) ? 1u : 0u; break;
    case 18u: {
      Surface s = Surface(vec3(0.0), 0.0, 0.0, vec3(0.0));
      vec3 n = vec3(0.0);
      shade_floor(c.a.xyz, s, n, pixel_footprint(c.a.xyz));
      x = bits(s.emission);
      y = bits(vec4(s.base, s.roughness));
      break;
    }
    case 20u: x = bits(frame_field(c.head.y, c.head.z)); break;
    case 21u: x = bits(elem_field(c.head.y, c.head.z, c.head.w)); break;
    case 22u: x = emit_field(c.head.y, c.head.z, c.head.w); break;
    case 23u: x = bits(c.head.y == 0u ? env_u.sh[c.head.z] : env_u.p); break;
    case 24u: x = bits(vec4(swarm_plate(elem_at(float(c.head.y)), c.a.xyz), 0.0, 0.0)); break;
    case 25u: x = bits(swarm_offset(elem_at(float(c.head.y)), c.a.xyz)); break;
    case 26u:
      x.x = swarm_dropped(elem_at(float(c.head.y)), c.a.xyz, c.a.w) ? 1u : 0u;
      y = bits(swarm_colour(elem_at(float(c.head.y)), c.a.xyz, c.b.xyz));
      break;
    case 27u: x = bits(vec4(grid_meter_at(int(c.head.y), c.a.x, c.a.y, c.a.z, c.b, c.a.w), 0.0, 0.0)); break;
    case 28u:
      x = bits(vec4(grid_program(elem_at(float(c.head.y)), c.a.xyz, c.a.w, c.b.x, frame.au, frame.au2.x), 0.0, 0.0));
      break;
    case 29u: {
      Lid lid = eye_lid(elem_at(float(c.head.y)), c.a.xyz, c.b.xyz);
      x = bits(lid.pos);
      y = bits(lid.normal);
      break;
    }
    case 30u: x = bits(eye_socket(elem_at(float(c.head.y)), c.a.xyz)); break;
    case 31u: {
      uint row = elem_at(float(c.head.y));
      vec4 rest = lid_rest(row, c.a.x);
      x = bits(rest);
      y = bits(vec4(lid_now(row, rest), 0.0, 0.0));
      break;
    }
    case 32u:
      x = bits(eye_point(elem_at(float(c.head.y)), c.head.z));
      y = bits(eye_cornea(elem_at(float(c.head.y))));
      break;
    case 33u: x = bits(eye_refracted(c.a.xyz, c.b.xyz)); break;
    case 34u: x = bits(wire_dissolve(elem_at(float(c.head.y)), c.a.x)); break;
    case 35u: x = bits(float(grid_step_mode(c.a.x, c.a.y, c.a.z > 0.5))); break;
    case 36u: {
      Deformed d = deform_pos(elem_at(float(c.head.y)), c.a.xyz, vec3(0.0), c.b, c.head.z == 1u);
      x = bits(vec4(d.pos, d.keep));
      break;
    }
    case 37u: x = bits(rig_weight(elem_at(float(c.head.y)), c.a.xyz)); break;
    case 38u: x.x = face_open(elem_at(float(c.head.y)), c.a.xyz) ? 1u : 0u; break;
    case 39u: {
      PartCode pc = part_code(c.a.x);
      x = uvec4(pc.code, pc.lanes ? 1u : 0u, 0u, 0u);
      y = bits(vec3(pc.transmission, pc.clearcoat, pc.sheen));
      break;
    }
    case 40u: x = bits(laser_slot(elem_at(float(c.head.y)), c.head.z)); break;
    case 41u: x = bits(laser_crack(elem_at(float(c.head.y)), c.a.xyz)); break;
    case 42u: x = bits(runway_strip(elem_at(float(c.head.y)), c.a.xy)); break;
    case 43u: x = bits(runway_prism(elem_at(float(c.head.y)), c.a.xyz, c.b.xy)); break;
    case 44u: {
      uint row = elem_at(float(c.head.y));
      vec3 v = normalize(frame.eye.xyz - c.a.xyz);
      x = bits(runway_mat(row, c.a.xyz, c.b.xyz, v, c.a.xyz, vec2(0.0)));
      y = bits(shade(c.a.xyz, c.b.xyz, elems.rows[row].j.rgb, elems.rows[row].k.x, elems.rows[row].j.w));
      break;
    }
    case 45u: x = bits(part_alpha(c.a.x, c.a.y)); break;
    default: break;
  }
  results[i] = ProbeResult(x, y);
}
#endif
