// The model pass: a model's vertices and its shaded fragments. Its vertex inputs serve the
// model shadow too.

#if defined(vs_model) || defined(vs_shadow_model) || defined(fs_model)
#if defined(vs_model) || defined(vs_shadow_model)
layout(location = 8) in vec2 in_uv;
layout(location = 9) in vec4 in_piece;
layout(location = 10) in vec4 in_wall_side;
#define MODEL_VARYING out
#else
#define MODEL_VARYING in
#endif
layout(location = 0) MODEL_VARYING vec3 m_world;
layout(location = 1) MODEL_VARYING vec3 m_normal;
layout(location = 2) MODEL_VARYING vec2 m_uv;
layout(location = 3) MODEL_VARYING vec4 m_col;
layout(location = 4) flat MODEL_VARYING vec4 m_prm;
layout(location = 5) MODEL_VARYING vec3 m_loc;
layout(location = 6) flat MODEL_VARYING vec4 m_emis;  // emissive rgb; normal-map strength (−1: the row's skin one)
layout(location = 7) flat MODEL_VARYING vec4 m_piece;
layout(location = 8) MODEL_VARYING vec3 m_side;
// The row's face grid cells (a.w) and light body dot cells (be.x), handed on
// by the vertex stage: on the software rasteriser a value the fragment stage
// reads from the element table by the row index loses its screen
// derivatives, and the grid and dot widths come from fwidth.
layout(location = 9) flat MODEL_VARYING vec2 m_cells;
#endif

#ifdef vs_model
void vs_model() {
  GInst inst = instance_in();
  Placed p = model_place(inst, in_pos, in_normal, in_piece, in_wall_side.xyz, false);
  uint row = elem_at(inst.prm.x);
  gl_Position = gx_clip(elems.rows[row].gx, frame.vp * vec4(p.world, 1.0));
  m_world = p.world;
  m_normal = p.normal;
  m_uv = in_uv;
  m_col = inst.col;
  m_prm = inst.prm;
  m_loc = p.loc;
  m_emis = vec4(in_m0.w, in_m1.w, in_m2.w, gear_part(inst.prm.w) ? in_m3.w : -1.0);
  m_piece = in_piece;
  m_side = p.side;
  m_cells = vec2(elems.rows[row].a.w, elems.rows[row].be.x);
}
#endif

#ifdef fs_model
layout(location = 0) out vec4 out_color;

// The screen derivatives and texture samples of a model pixel, taken before
// any branch where control flow is still uniform.
struct ModelSamples {
  vec4 base, mr, skin_normal, part_normal, emissive;
  float cavity, occlusion;
  vec3 wire_light;
  vec3 dp1, dp2;
  vec2 duv1, duv2;
  vec2 grid_q, grid_aa;
  float dot_d, dot_aa;
  vec3 micro_gradient;
  Micro micro;
};

ModelSamples model_samples(uint row, vec3 n) {
  ModelSamples s;
  s.base = texture(sampler2D(tex_base, io_material_s), m_uv);
  s.mr = texture(sampler2D(tex_mr, io_material_s), m_uv);
  s.skin_normal = texture(sampler2D(tex_normal, lin), m_uv);
  s.cavity = texture(sampler2D(tex_ao, lin), m_uv).r;
  s.wire_light = texture(sampler2D(tex_glow, lin), gl_FragCoord.xy * frame.res.zw).rgb;
  s.part_normal = texture(sampler2D(io_normal, io_material_s), m_uv);
  s.occlusion = mix(1.0, texture(sampler2D(io_occlusion, io_material_s), m_uv).r, material.rows[4].y);
  vec4 emissive_map = texture(sampler2D(io_emissive, io_material_s), m_uv);
  s.emissive = material.rows[4].w > 0.5 ? emissive_map : vec4(1.0);
  s.dp1 = dFdx(m_world);
  s.dp2 = dFdy(m_world);
  s.duv1 = dFdx(m_uv);
  s.duv2 = dFdy(m_uv);
  s.grid_q = vec2(0.45 * atan(m_loc.x, m_loc.z), m_loc.y) * m_cells.x;
  s.grid_aa = max(fwidth(s.grid_q), vec2(0.00001));
  vec3 dq = m_loc * m_cells.y;
  s.dot_d = length(dq - floor(dq + 0.5));
  s.dot_aa = max(fwidth(s.dot_d), 0.0001);
  s.micro = micro_detail(m_loc, s.dp1, s.dp2, dFdx(m_loc));
  s.micro_gradient = surface_gradient(n, s.dp1, s.dp2, dFdx(s.micro.height), dFdy(s.micro.height));
  return s;
}

// A pixel dropped when its hash reaches the visible share: a dither that
// temporal antialiasing resolves.
bool dithered_out(float salt, float share) {
  return hash3f(vec3(floor(gl_FragCoord.xy), frame.jit.z + salt)) >= share;
}

// The shaded colour of a model pixel; the first step that returns decides it.
vec3 model_shading(uint row) {
  vec3 p = m_world;
  vec3 v = normalize(frame.eye.xyz - p);
  vec3 n = normalize(m_normal);
  if (!gl_FrontFacing) n = -n;
  ModelSamples s = model_samples(row, n);
  float kind = m_prm.w;
  bool gear = kind > 0.5;
  bool face = elems.rows[row].a.y > 0.5;
  PartCode pc = part_code(kind);
  vec3 albedo = s.base.rgb * m_col.rgb;
  float alpha = part_alpha(m_col.w, s.base.a);
  if (alpha < 0.0) discard;
  float share = alpha * (1.0 - 0.6 * pc.transmission);
  if (dithered_out(0.0, elems.rows[row].e.z)) discard;
  vec4 bd = elems.rows[row].bd, be = elems.rows[row].be;
  vec3 colour = elems.rows[row].c.rgb;
  if (bd.x > 0.5) {
    // A light body, unlit in the element colour.
    int state = to_i32(roundEven(bd.y));
    if (state == 2) discard;
    if (state == 0) return colour * bd.z * (1.0 + be.w * pow(1.0 - abs(dot(n, v)), 2.0));
    vec3 c = floor(m_loc * m_cells.y + 0.5);
    float cover = 1.0 - smoothstep(be.y - s.dot_aa, be.y + s.dot_aa, s.dot_d);
    if (hash3f(c + 17.0 * floor(frame.jit.w)) > be.z) cover = 0.0;
    if (cover < 0.02) discard;
    return colour * bd.w * cover;
  }
  bool swarm = swarm_copy(row);
  if (swarm && swarm_dropped(row, m_loc, m_piece.w)) discard;
  bool lanes = gear || pc.lanes;
  if (lanes && dithered_out(7.0, share)) discard;
  bool fractured = m_piece.w > 0.5;
  if (face && !gear && face_open(row, fractured ? m_piece.xyz : m_loc)) discard;
  float fly = explode_fly(row);
  float spread = fractured ? 1.0 / (1.0 + 1.5 * fly) : 1.0;
  vec4 dy = elems.rows[row].dy;
  vec3 accent = elems.rows[row].d.rgb;
  if (m_piece.w > 1.5) {
    // A piece wall glows in the side colour, dimmer as the pieces spread.
    float facing = 1.0 - abs(dot(normalize(m_side), v));
    return mix(dy.rgb, accent, 0.35 * piece_rand(m_piece.xyz, 5.0)) * dy.w * (0.55 + 0.45 * facing) * spread;
  }
  if (fractured && !gl_FrontFacing && deformers_on(row) && abs(elems.rows[row].dv.x) > 0.001) {
    return mix(dy.rgb, accent, 0.5) * 0.25 * fly;  // the inside of an opening head glows softly
  }
  if (face && !gl_FrontFacing && elems.rows[row].n.z > 0.5) return albedo * 0.015;
  vec3 base = elems.rows[row].e.w > 0.5 ? colour * clamp(0.2 + 0.9 * lum(albedo), 0.0, 1.0) : albedo;
  float metallic = clamp(s.mr.b * m_prm.y * elems.rows[row].d.w, 0.0, 1.0);
  float roughness = clamp(s.mr.g * m_prm.z * elems.rows[row].e.x, 0.04, 1.0);
  float nv = abs(dot(n, v));
  float rim = pow(1.0 - nv, 3.0);
  vec3 row_emission = colour * elems.rows[row].c.w * (0.1 + 1.2 * rim);
  vec4 k = elems.rows[row].k;
  bool skinned = k.w > 0.5;
  bool runway = runway_kit(row) && elems.rows[row].a.y < 0.5 && !skinned;
  if (!runway && gear && m_emis.w >= 0.0) n = skin_normal(n, s.skin_normal.rgb, m_emis.w, s.dp1, s.dp2, s.duv1, s.duv2);
  if (!runway && skinned) n = skin_normal(n, s.skin_normal.rgb, k.x, s.dp1, s.dp2, s.duv1, s.duv2);
  if (face && !gear) base = mix(base, vec3(0.035, 0.018, 0.016), eye_socket(row, m_loc));
  // One surface for the one call of the common shading, which every kind shares
  // (each call site of it is a whole copy of the light loop and the sky).
  vec3 sn = n, sbase = base;
  float smetal = metallic, srough = roughness, sao = 1.0;
  RunwayStone stone = RunwayStone(n, base, roughness);
  bool micro_on = material.rows[4].x < 0.5;
  if (runway) {
    stone = runway_stone(row, n, m_loc, m_uv);
    sn = stone.n;
    sbase = stone.base;
    smetal = k.x;
    srough = stone.roughness;
  } else if (gear) {
    sbase = albedo * (1.0 - pc.transmission);
  } else if (face) {
    sbase = skinned ? base : base * elems.rows[row].b.w;
  } else {
    float strength = material.rows[2].z > 0.5 ? material.rows[1].w : 0.0;
    vec3 mapped = skin_normal(n, s.part_normal.rgb, strength, s.dp1, s.dp2, s.duv1, s.duv2);
    sn = normalize(mapped - (micro_on ? s.micro_gradient : vec3(0.0)));
    sbase = base * (1.0 - pc.transmission) * (micro_on ? 1.0 + 0.04 * s.micro.lo : 1.0);
    srough = clamp(roughness + (micro_on ? 0.06 * max(0.6 * s.micro.lo + 0.4 * s.micro.hi, 0.0) : 0.0), 0.04, 1.0);
    sao = s.occlusion;
  }
  vec3 plain = shade_ao(p, sn, sbase, smetal, srough, sao);
  if (runway) return runway_light(row, plain, p, stone.n, v, m_loc, m_uv);
  vec3 lit = plain;
  if (gear) {
    lit += albedo * 0.08 * rim;
    if (kind > 2.5) lit += crystal_glass(n, v, m_emis.rgb, clamp(2.0 * fract(m_prm.x), 0.0, 1.0));
  } else if (skinned) {
    float cavity = mix(1.0, s.cavity, k.y);
    float metal = clamp(k.w - 1.0, 0.0, 1.0) * metallic;
    lit = mix(skin_shade(row, p, n, base, cavity), plain * cavity, metal);
  }
  vec3 shaded;
  if (face && !gear) {
    vec3 grid = elems.rows[row].h.x > 0.5 ? vec3(0.0) : face_emit(row, m_loc, n, v, s.grid_q, s.grid_aa);
    vec4 crack = laser_crack(row, m_loc);
    shaded = (lit * (1.0 - crack.w) + row_emission + grid + s.wire_light * base * elems.rows[row].p.w + crack.rgb) *
             spread;
  } else if (lanes) {
    // Gear parts and scene parts with lanes: the lane look, dithered by its alpha.
    vec4 o = lane_look(pc, gear ? lit : lit + row_emission, share, m_emis.rgb * s.emissive.rgb, albedo, nv, rim, m_uv);
    if (o.a < share && hash3f(vec3(floor(gl_FragCoord.xy), frame.jit.z + 11.0)) * share >= o.a) discard;
    shaded = max(o.rgb, vec3(0.0));
    if (gear) return shaded;
  } else {
    shaded = lit + row_emission + material.rows[1].rgb * s.emissive.rgb * material.rows[4].z;
  }
  return swarm ? swarm_colour(row, m_loc, shaded) : shaded;
}

void fs_model() {
  uint row = elem_at(m_prm.x);
  vec3 c = model_shading(row);
  vec4 gx = elems.rows[row].gx;
  if (gx_drop(gx, gl_FragCoord.xy)) discard;
  out_color = vec4(gx_tint(gx, c, gl_FragCoord.xy), 1.0);
}
#endif
