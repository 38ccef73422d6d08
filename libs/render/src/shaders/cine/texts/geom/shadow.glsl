// The shadow map: worlds and models as the key light sees them. The model shadow reads the
// vertex inputs the model pass declares.

#ifdef vs_shadow
void vs_shadow() {
  uint row;
  int kind;
  GInst inst = world_instance(row, kind);
  gl_Position = frame.shadow_vp * vec4(instance_pos(kind, row, inst, in_pos), 1.0);
}
#endif

#ifdef vs_shadow_model
void vs_shadow_model() {
  GInst inst = instance_in();
  uint row = elem_at(inst.prm.x);
  if (elems.rows[row].gx.x >= 0.999 || elems.rows[row].e.z <= 0.0) {
    gl_Position = vec4(0.0, 0.0, -1.0, 1.0);  // a glitched-out or hidden element casts no shadow
    return;
  }
  Placed p = model_place(inst, in_pos, in_normal, in_piece, in_wall_side.xyz, true);
  gl_Position = frame.shadow_vp * vec4(p.world, 1.0);
}
#endif
