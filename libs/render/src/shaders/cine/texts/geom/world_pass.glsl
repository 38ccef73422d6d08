// The world pass: a world's or the floor's vertices placed and its fragments shaded.

#if defined(vs_geom) || defined(fs_geom)
#ifdef vs_geom
#define VARYING out
#else
#define VARYING in
#endif
layout(location = 0) VARYING vec3 v_world;
layout(location = 1) VARYING vec3 v_normal;
layout(location = 2) VARYING vec3 v_obj;
layout(location = 3) VARYING vec4 v_col;
layout(location = 4) flat VARYING vec4 v_prm;
layout(location = 5) VARYING float v_h;
layout(location = 6) VARYING vec3 v_loc;
#endif

#ifdef vs_geom
void vs_geom() {
  uint row;
  int kind;
  GInst inst = world_instance(row, kind);
  GVertex v = GVertex(in_pos, in_normal);
  vec3 world = instance_pos(kind, row, inst, v.pos);
  gl_Position = frame.vp * vec4(world, 1.0);
  v_world = world;
  v_normal = instance_normal(kind, row, inst, v, world);
  v_obj = (inst.m * vec4(v.pos, 1.0)).xyz;
  v_col = inst.col;
  v_prm = inst.prm;
  v_h = v.pos.y;
  v_loc = v.pos;
}
#endif

#ifdef fs_geom
layout(location = 0) out vec4 out_color;

void fs_geom() {
  uint row = elem_at(v_prm.x);
  int kind = world_kind(row);
  vec3 p = v_world;
  float dist = distance(p, frame.eye.xyz);
  if (keeps_clear(kind) && !kept(gl_FragCoord.xy, dist)) discard;
  vec3 n = normalize(v_normal);
  if (!gl_FrontFacing) n = -n;
  Surface s = Surface(elems.rows[row].c.rgb * v_col.rgb, elems.rows[row].d.w, elems.rows[row].e.x, vec3(0.0));
  float px = pixel_footprint(p);
  if (kind == K_FLOOR) {
    shade_floor(p, s, n, px);
  } else {
    shade_world(kind, row, p, n, v_obj, v_h, v_loc, v_col, v_prm, px, s);
  }
  out_color = vec4(shade(p, n, s.base, s.metallic, s.roughness) + s.emission, 1.0);
}
#endif
