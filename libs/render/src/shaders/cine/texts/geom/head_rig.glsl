// The head rig of a face row, turning the head on the shoulders.

// Weight of the head rig at model point p: 1 on the head, 0 on the shoulders,
// blended through the neck.
float rig_weight(uint row, vec3 p) {
  vec4 f = elems.rows[row].f, g = elems.rows[row].g, i = elems.rows[row].i;
  vec3 d = p - f.xyz;
  float s = dot(d, normalize(vec3(0.0, 1.0, i.z)));
  float side = 1.0 - smoothstep(i.x, i.y, abs(d.x));
  float span = g.w - g.z;
  return smoothstep(g.z, g.w, s) * max(smoothstep(g.w, g.w + span, s), side);
}

// The head turn at weight w: roll about z, then pitch about x, then yaw about y.
mat3 rig_rot(uint row, float w) {
  float roll = elems.rows[row].n.x * w, pitch = -elems.rows[row].g.y * w, yaw = elems.rows[row].g.x * w;
  mat3 rz = mat3(cos(roll), sin(roll), 0.0, -sin(roll), cos(roll), 0.0, 0.0, 0.0, 1.0);
  mat3 rx = mat3(1.0, 0.0, 0.0, 0.0, cos(pitch), sin(pitch), 0.0, -sin(pitch), cos(pitch));
  mat3 ry = mat3(cos(yaw), 0.0, -sin(yaw), 0.0, 1.0, 0.0, sin(yaw), 0.0, cos(yaw));
  return ry * rx * rz;
}

bool rig_on(uint row) { return elems.rows[row].f.w > 0.5; }

// The head rig applied to an already deformed point; the wire and the eyes
// add their piece's ride themselves.
vec3 rig_pos(uint row, vec3 p) {
  if (!rig_on(row)) return p;
  vec3 pivot = elems.rows[row].f.xyz;
  float w = rig_weight(row, p);
  return pivot + rig_rot(row, w) * (p - pivot) + vec3(0.0, 0.0, elems.rows[row].n.y * w);
}
