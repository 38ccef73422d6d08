// Model placement: where a vertex of skin, scene, runway kit, gear, floating and crystal
// parts lands.

// Part kinds by prm.w; its fraction carries the packed material code.
bool gear_part(float kind) { return kind > 0.5 && kind <= 1.5; }
bool loose_part(float kind) { return kind > 1.5; }  // floating elements and crystal pieces

// The instance matrix without the extra values of its spare bottom row.
mat4 part_matrix(mat4 m) {
  m[0].w = 0.0;
  m[1].w = 0.0;
  m[2].w = 0.0;
  m[3].w = 1.0;
  return m;
}

struct Placed {
  vec3 world, normal, loc, side;
};

// Where a model vertex lands. The shadow map takes neither the runway break
// nor the eyes swarm's slide.
Placed model_place(GInst inst, vec3 pos, vec3 nrm, vec4 piece, vec3 side, bool shadow) {
  uint row = elem_at(inst.prm.x);
  mat4 e = elems.rows[row].m;
  mat4 g = part_matrix(inst.m);
  float kind = inst.prm.w;
  Placed r = Placed(vec3(0.0), vec3(0.0), pos, vec3(0.0));
  if (loose_part(kind)) {
    r.world = (g * vec4(pos, 1.0)).xyz;
    r.normal = normalize(mat3(g) * nrm);
    r.side = normalize(mat3(g) * side);
    return r;
  }
  if (gear_part(kind)) {
    // Moved in head model space, then the head rig at the skin's own weight.
    vec3 gp = (g * vec4(pos, 1.0)).xyz;
    vec3 gn = mat3(g) * nrm;
    vec3 wp = gp;
    mat3 turn = mat3(1.0);
    if (rig_on(row)) {
      wp = rig_pos(row, deform_pos(row, gp, gn, piece, false).pos);
      turn = rig_rot(row, rig_weight(row, gp));
    }
    r.world = (e * vec4(wp, 1.0)).xyz;
    r.normal = normalize(mat3(e) * turn * gn);
    r.loc = gp;
    r.side = normalize(mat3(e) * turn * mat3(g) * side);
    return r;
  }
  mat4 m = e * g;
  Lid lid = elems.rows[row].a.y > 0.5 ? eye_lid(row, pos, nrm) : Lid(pos, nrm);
  if (swarm_copy(row) && !shadow) {
    r.world = (m * vec4(lid.pos + swarm_offset(row, lid.pos), 1.0)).xyz;
    r.normal = normalize(mat3(m) * lid.normal);
    r.side = normalize(mat3(m) * side);
    return r;
  }
  Deformed broken = shadow ? Deformed(lid.pos, mat3(1.0), false, 1.0) : runway_break(row, lid.pos, piece);
  Deformed d = deform_pos(row, broken.pos, lid.normal, piece, false);
  d.rot = d.rot * broken.rot;
  d.turned = d.turned || broken.turned;
  r.world = (m * vec4(rig_pos(row, d.pos), 1.0)).xyz;
  r.normal = normalize(mat3(m) * rig_dir(row, d, lid.normal));
  r.side = normalize(mat3(m) * rig_dir(row, d, side + vec3(0.0, 0.0, 0.000001)));
  return r;
}
