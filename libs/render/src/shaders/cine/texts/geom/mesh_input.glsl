// The mesh vertex and the instance, as the world and model layouts give them.
// The world, model and shadow vertex stages read them.
#if defined(vs_geom) || defined(vs_shadow) || defined(vs_model) || defined(vs_shadow_model)
layout(location = 0) in vec3 in_pos;
layout(location = 1) in vec3 in_normal;
layout(location = 2) in vec4 in_m0;
layout(location = 3) in vec4 in_m1;
layout(location = 4) in vec4 in_m2;
layout(location = 5) in vec4 in_m3;
layout(location = 6) in vec4 in_col;
layout(location = 7) in vec4 in_prm;

GInst instance_in() { return GInst(mat4(in_m0, in_m1, in_m2, in_m3), in_col, in_prm); }

// This vertex's instance with its streaming applied, and its element row and kind.
GInst world_instance(out uint row, out int kind) {
  GInst inst = instance_in();
  row = elem_at(inst.prm.x);
  kind = world_kind(row);
  inst.m = streamed(kind, row, inst.m);
  return inst;
}
#endif
