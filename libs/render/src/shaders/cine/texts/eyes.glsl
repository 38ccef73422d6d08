// ---- eyes (eyes rows) ----
// One element row per eyeball: a tessellated sphere with a bulging cornea, an
// iris seen through it, and the lids of the face mesh folding over the ball.
const uint EYE_RINGS = 48u, EYE_SEGS = 64u;

// Rest lid edges at eye x: (upper y, lower y, t across the opening, shape).
vec4 lid_rest(uint row, float x) {
  vec4 d = elems.rows[row].d, e = elems.rows[row].e;
  float u = (x - d.x) / (d.z - d.x);
  float t = 2.0 * u - 1.0;
  float yc = mix(d.y, d.w, clamp(u, 0.0, 1.0));
  float sh = pow(max(1.0 - t * t, 0.0), 0.6);
  return vec4(yc + e.x * sh, yc - e.y * sh, t, sh);
}

// The lid edges now: the blink closes both onto the line 30 % up the opening.
vec2 lid_now(uint row, vec4 rest) {
  vec4 e = elems.rows[row].e;
  float ym = mix(rest.y, rest.x, 0.3);
  float b = e.z, follow = e.w * rest.w * (1.0 - b);
  return vec2(max(mix(rest.x, ym, b) + follow, ym), min(mix(rest.y, ym, b) + 0.35 * follow, ym));
}

float lid_angle(float y, float rl) { return asin(clamp(y / rl, -0.97, 0.97)); }

vec3 lid_rot(vec3 d, float a) {
  return vec3(d.x, d.y * cos(a) + d.z * sin(a), -d.y * sin(a) + d.z * cos(a));
}

bool has_eyes(uint face) { return elems.rows[face].l.w >= 0.5; }
uint eye_row(uint face, uint k) { return elem_at(elems.rows[face].l.w + float(k)); }

// `Lid` is declared in the geometry text (geom/eye_calls.glsl): the model placement calls the
// fold first.

// The face vertex with the lid skin riding just outside the ball and
// blinking; the painted eye inside the opening folds in behind it.
Lid eye_lid(uint face, vec3 p, vec3 n) {
  Lid lid = Lid(p, n);
  if (!has_eyes(face)) return lid;
  for (uint k = 0u; k < 2u; ++k) {
    uint row = eye_row(face, k);
    vec4 a = elems.rows[row].a;
    float rad = a.w;
    vec3 d = p - a.xyz;
    if (dot(d, d) > 9.0 * rad * rad) continue;
    vec4 rest = lid_rest(row, d.x);
    vec2 now = lid_now(row, rest);
    float wt = 1.0 - smoothstep(0.85, 1.3, abs(rest.z));
    float wz = smoothstep(-0.2 * rad, 0.3 * rad, d.z);
    float band = max(elems.rows[row].h.x, 1e-4), open = max(rest.x - rest.y, 1e-4);
    float du = d.y - rest.x, dl = rest.y - d.y;
    float wu = du >= 0.0 ? wt * wz * (1.0 - smoothstep(0.0, band, du)) : wt * wz * (1.0 - smoothstep(0.0, 0.5 * open, -du));
    float wl = dl >= 0.0 ? wt * wz * (1.0 - smoothstep(0.0, 0.6 * band, dl))
                         : wt * wz * (1.0 - smoothstep(0.0, 0.5 * open, -dl));
    float inside = wt * smoothstep(-0.05 * rad, 0.05 * rad, min(-du, -dl)) * elems.rows[row].h.y;
    float len = max(length(d), 1e-6);
    float goal = mix(max(len, 1.025 * rad), min(len, 0.93 * rad), inside);
    d *= mix(len, goal, max(max(wu, wl), inside)) / len;
    float rl = 1.03 * rad;
    float turn = (lid_angle(now.x, rl) - lid_angle(rest.x, rl)) * wu + (lid_angle(now.y, rl) - lid_angle(rest.y, rl)) * wl;
    lid.pos = a.xyz + lid_rot(d, turn);
    lid.normal = lid_rot(n, turn);
    return lid;
  }
  return lid;
}

// How dark the lid margin and lash lines make the face at model point p, 0..1.
float eye_socket(uint face, vec3 p) {
  if (!has_eyes(face)) return 0.0;
  float dark = 0.0;
  for (uint k = 0u; k < 2u; ++k) {
    uint row = eye_row(face, k);
    vec4 a = elems.rows[row].a;
    float rad = a.w;
    vec3 d = p - a.xyz;
    if (dot(d, d) > 9.0 * rad * rad || d.z < -0.2 * rad) continue;
    vec4 rest = lid_rest(row, d.x);
    float du = d.y - rest.x, dl = rest.y - d.y;
    float wt = 1.0 - smoothstep(0.85, 1.3, abs(rest.z));
    float inside = smoothstep(-0.1 * rad, 0.05 * rad, min(-du, -dl));
    float lu = smoothstep(-0.03 * rad, 0.0, du) * (1.0 - smoothstep(0.02 * rad, 0.1 * rad, du));
    float ll = smoothstep(-0.03 * rad, 0.0, dl) * (1.0 - smoothstep(0.01 * rad, 0.05 * rad, dl));
    dark = max(dark, wt * elems.rows[row].h.y * max(inside, 0.75 * lu + 0.35 * ll));
  }
  return clamp(dark, 0.0, 1.0);
}

// The cornea of an eye row: (iris radius, limbus height, cornea sphere radius,
// cornea centre z), in the eye's own frame.
vec4 eye_cornea(uint row) {
  float rad = elems.rows[row].a.w;
  float ri = min(elems.rows[row].b.x, 0.9 * rad);
  float zl = sqrt(max(rad * rad - ri * ri, 0.0));
  float rc = max(0.65 * rad, 1.01 * ri);
  return vec4(ri, zl, rc, zl - sqrt(max(rc * rc - ri * ri, 0.0)));
}

uint eye_parent(uint row) { return elem_at(elems.rows[row].b.w); }
mat3 eye_gaze(uint row) { return mat3(elems.rows[row].m); }

// The point of the eye's own frame for vertex vi: rings packed toward the
// front where the cornea curves, the front pushed out onto the cornea.
vec3 eye_point(uint row, uint vi) {
  const uint ring_step[6] = uint[6](0u, 1u, 1u, 0u, 1u, 0u);
  const uint seg_step[6] = uint[6](0u, 0u, 1u, 0u, 1u, 1u);
  uint quad = vi / 6u, k = vi % 6u;
  float ring = float(quad / EYE_SEGS + ring_step[k]), seg = float(quad % EYE_SEGS + seg_step[k]);
  float theta = PI * pow(ring / float(EYE_RINGS), 1.35), phi = TAU * seg / float(EYE_SEGS);
  vec3 s = vec3(sin(theta) * cos(phi), sin(theta) * sin(phi), cos(theta));
  float rad = elems.rows[row].a.w;
  vec4 cornea = eye_cornea(row);
  float len = rad;
  if (s.z * rad > cornea.y) {
    float sc = s.z * cornea.w;
    float tc = sc + sqrt(max(sc * sc - (cornea.w * cornea.w - cornea.z * cornea.z), 0.0));
    len = mix(rad, max(tc, rad), elems.rows[row].b.z);
  }
  return s * len;
}

// The head turn at the eye centre, identity with the rig off.
mat3 eye_rig(uint parent, vec3 centre) {
  return rig_on(parent) ? rig_rot(parent, rig_weight(parent, centre)) : mat3(1.0);
}

// World point of eye-frame point q: riding the deformer piece of the centre
// and turned, rolled and pushed with the head around it.
vec3 eye_world(uint row, vec3 q) {
  uint parent = eye_parent(row);
  vec3 centre = elems.rows[row].a.xyz;
  vec3 hp = centre + eye_gaze(row) * q + piece_offset(parent, centre);
  if (rig_on(parent)) {
    vec3 pivot = elems.rows[parent].f.xyz;
    float w = rig_weight(parent, centre);
    hp = pivot + rig_rot(parent, w) * (hp - pivot) + vec3(0.0, 0.0, elems.rows[parent].n.y * w);
  }
  return (elems.rows[parent].m * vec4(hp, 1.0)).xyz;
}

// The view ray bent into the eye through the cornea, or the unbent ray when
// it leaves at a grazing angle.
vec3 eye_refracted(vec3 vl, vec3 nl) {
  vec3 rd = refract(-vl, nl, 1.0 / 1.376);
  return dot(rd, rd) < 1e-6 ? -vl : rd;
}

// Where the refracted ray from q meets the iris plane of depth share `depth`.
vec3 eye_iris_hit(vec3 q, vec3 rd, float zl, float ri, float depth) {
  float zi = mix(q.z, zl - 0.1 * ri, clamp(depth, 0.0, 2.0));
  return q + rd * ((zi - q.z) / min(rd.z, -1e-3));
}

#if defined(vs_eye) || defined(fs_eye)
#ifdef vs_eye
#define EYE_VARYING out
#else
#define EYE_VARYING in
#endif
layout(location = 0) EYE_VARYING vec3 e_world;
layout(location = 1) EYE_VARYING vec3 e_q;
layout(location = 2) flat EYE_VARYING uint e_row;
#endif

#ifdef vs_eye
void vs_eye() {
  uint row = elem_at(float(gl_InstanceIndex));
  vec3 q = eye_point(row, uint(gl_VertexIndex));
  vec3 world = eye_world(row, q);
  gl_Position = gx_clip(elems.rows[eye_parent(row)].gx, frame.vp * vec4(world, 1.0));
  e_world = world;
  e_q = q;
  e_row = row;
}
#endif

#ifdef fs_eye
layout(location = 0) out vec4 out_color;

vec2 eye_scan_uv(uint row, vec2 xy) {
  vec4 i = elems.rows[row].i, j = elems.rows[row].j;
  return i.xy + j.xy * xy.x + j.zw * xy.y;
}

vec3 eye_scan_tone(uint row, vec2 xy) { return textureLod(sampler2D(tex_base, lin), eye_scan_uv(row, xy), 3.0).rgb; }

vec3 eye_sclera(uint row, vec3 q, float fr, float ri, bool scan) {
  vec4 f = elems.rows[row].f;
  float rad = elems.rows[row].a.w;
  vec3 c = f.rgb * mix(vec3(1.0), vec3(0.86, 0.72, 0.66), smoothstep(0.45, 1.35, fr));
  float va = pow(1.0 - abs(2.0 * noise3(7.0 * q / rad + vec3(3.1, 0.0, 0.0)) - 1.0), 14.0);
  float vb = pow(1.0 - abs(2.0 * noise3(17.0 * q / rad + vec3(0.0, 5.3, 0.0)) - 1.0), 18.0);
  float weight = f.w * smoothstep(0.55, 1.3, fr);
  c = mix(c, vec3(0.5, 0.06, 0.05), clamp((0.8 * va + 0.5 * vb) * weight, 0.0, 0.85));
  if (scan) {
    vec3 tone = 0.5 * (eye_scan_tone(row, vec2(1.5 * ri, 0.0)) + eye_scan_tone(row, vec2(-1.5 * ri, 0.0)));
    c *= clamp(tone / max(f.rgb, vec3(0.05)), 0.5, 1.3);
  }
  return c;
}

vec3 eye_iris(uint row, vec3 hit, float ri, vec3 scan_colour, bool scan) {
  vec4 c = elems.rows[row].c;
  float rho = length(hit.xy) / ri;
  if (scan) return c.rgb / max(lum(c.rgb), 0.05) * lum(scan_colour) * 1.7;
  vec2 a2 = hit.xy / max(length(hit.xy), 1e-6);
  float pr = elems.rows[row].b.y;
  float fib = 0.6 + 0.55 * noise3(vec3(34.0 * a2, 4.0 * rho + 7.0)) + 0.3 * noise3(vec3(95.0 * a2, 11.0 * rho + 3.0)) -
              0.35 * smoothstep(0.55, 0.8, fbm(vec3(5.0 * a2, 6.0 * rho + 1.0), 3));
  vec3 colour = c.rgb * fib * 1.25;
  float collar = exp(-pow((rho - (pr + 0.2)) / 0.07, 2.0));
  colour = mix(colour, colour * vec3(1.35, 1.12, 0.78) + vec3(0.01, 0.006, 0.0), 0.6 * collar);
  colour *= 1.0 - 0.45 * smoothstep(pr + 0.09, pr, rho);
  colour *= 1.0 - 0.85 * elems.rows[row].g.w * smoothstep(0.72, 1.0, rho);
  float pupil = 1.0 - smoothstep(pr - 0.015, pr + 0.015, rho);
  return mix(colour, vec3(0.004), pupil);
}

void fs_eye() {
  uint row = e_row, parent = eye_parent(row);
  vec3 q = e_q;
  vec4 a = elems.rows[row].a, g = elems.rows[row].g;
  float rad = a.w;
  mat3 gaze = eye_gaze(row);
  bool gone = gx_drop(elems.rows[parent].gx, gl_FragCoord.xy) ||
              (elems.rows[parent].a.y > 0.5 && (eyes_hidden(parent) || face_open(parent, a.xyz + gaze * q)));
  vec4 cornea = eye_cornea(row);
  float ri = cornea.x;
  mat3 fw = mat3(elems.rows[parent].m) * eye_rig(parent, a.xyz) * gaze;
  float wc = (1.0 - smoothstep(0.92 * ri, 1.06 * ri, length(q.xy))) * step(0.0, q.z);
  vec3 ns = normalize(q), nc = normalize(q - vec3(0.0, 0.0, cornea.w));
  vec3 nl = normalize(mix(ns, nc, wc * clamp(elems.rows[row].b.z, 0.0, 1.0)));
  vec3 n = normalize(fw * nl);
  vec3 v = normalize(frame.eye.xyz - e_world);
  vec3 vl = normalize(transpose(fw) * v);
  float fr = acos(clamp(ns.z, -1.0, 1.0));
  // Sampled before any branch, so the scan's derivatives stay defined.
  vec3 hit = eye_iris_hit(q, eye_refracted(vl, nl), cornea.y, ri, elems.rows[row].c.w);
  vec3 scan_colour = texture(sampler2D(tex_base, lin), eye_scan_uv(row, hit.xy)).rgb;
  if (gone) discard;
  bool scan = elems.rows[row].i.z > 0.5;
  vec3 albedo = eye_sclera(row, q, fr, ri, scan);
  float iw = 0.0;
  if (length(q.xy) < 1.08 * ri && q.z > 0.0) {
    iw = 1.0 - smoothstep(0.97, 1.05, length(hit.xy) / ri);
    albedo = mix(albedo, eye_iris(row, hit, ri, scan_colour, scan), iw);
  }
  // Lid shade and the tear meniscus along the lower lid.
  vec3 hq = gaze * q;
  vec4 rest = lid_rest(row, hq.x);
  vec2 now = lid_now(row, rest);
  float au = smoothstep(-0.02 * rad, 0.4 * rad, now.x - hq.y), al = smoothstep(-0.02 * rad, 0.12 * rad, hq.y - now.y);
  float corner = smoothstep(0.55, 1.0, abs(rest.z));
  float ao = mix(1.0, mix(0.3, 1.0, au) * mix(0.6, 1.0, al) * (1.0 - 0.35 * corner), elems.rows[row].h.w);
  float dlow = hq.y - now.y;
  float meniscus = 0.15 * smoothstep(-0.003 * rad, 0.006 * rad, dlow) * (1.0 - smoothstep(0.012 * rad, 0.03 * rad, dlow)) *
                   (1.0 - corner);
  // Lights.
  float wet = g.y;
  float roughness = mix(max(2.5 * g.x, 0.09), g.x, wc);
  float alpha = max(roughness * roughness, 0.0004);
  const float F0 = 0.025;
  float nv = max(dot(n, v), 1e-3);
  vec3 n_i = normalize(fw * vec3(0.0, 0.0, 1.0)), n_s = normalize(fw * ns);
  vec3 r = reflect(-v, n);
  vec3 diffuse = vec3(0.0), spec = vec3(0.0), env = vec3(0.0), light_sum = vec3(0.0);
  const vec3 wrap = vec3(0.45, 0.28, 0.22);
  for (uint i = 0u; i < light_count(); ++i) {
    if (frame.lights[i].ex.y > 0.5) continue;
    vec3 l;
    vec3 li = light_in(i, e_world, l);
    if (frame.lights[i].ex.x > 0.5) li *= shadow_at(e_world + 0.004 * n, io_shadow, io_compare);
    vec3 sclera_term = clamp((dot(n_s, l) + wrap) / (1.0 + wrap), 0.0, 1.0);
    vec3 iris_term = vec3(0.8 * max(dot(n_i, l), 0.0) + 0.2 * max(dot(n_s, l), 0.0));
    diffuse += mix(sclera_term, iris_term, iw) * li;
    float nl_dot = dot(n, l);
    if (nl_dot > 0.0) {
      vec3 hv = normalize(l + v);
      float fresnel = F0 + (1.0 - F0) * pow(1.0 - max(dot(hv, v), 0.0), 5.0);
      float dist = frame.lights[i].pos.w > 1.5 ? 1.0e6 : distance(frame.lights[i].pos.xyz, e_world);
      float wide = min(alpha + 0.075 / max(dist, 0.1), 1.0);
      float keep = (alpha / wide) * (alpha / wide);
      spec += ggx(n, hv, wide) * smith(nv, nl_dot, wide) * keep * fresnel / (4.0 * nv * nl_dot + 1e-4) * nl_dot * li;
    }
    float e = dot(r, l);
    env += li * (25.0 * smoothstep(cos(0.27), cos(0.15), e) + 0.6 * pow(max(e, 0.0), 8.0));
    light_sum += li;
  }
  // The environment, and the front soft box that always lights the eye.
  env += sky(r, roughness) + vec3(0.018, 0.02, 0.024) * (0.4 + 0.6 * max(r.y, 0.0)) +
         studio_env(e_world, r, roughness) * frame.env.y * 3.0;
  vec3 to_cam = v;
  vec3 up = normalize(vec3(0.0, 1.0, 0.0) - to_cam * to_cam.y);
  vec3 box = normalize(to_cam + 0.32 * up + 0.18 * cross(to_cam, up));
  env += vec3(30.0, 29.0, 27.0) * smoothstep(cos(0.13), cos(0.09), dot(r, box));
  vec3 ambient = (0.5 * sky(n_s, 1.0) + 0.15 * frame.fogc.rgb * (1.0 + frame.fog2.y)) * albedo;
  vec3 fill = vec3(0.035, 0.036, 0.04) * albedo;
  vec3 colour = (diffuse * albedo / PI + ambient + fill) * ao +
                meniscus * wet * g.z * (0.02 * light_sum + vec3(0.05, 0.05, 0.052)) + spec * wet * mix(1.0, ao, 0.6) +
                env * env_brdf(vec3(F0), roughness, nv) * g.z * wet * mix(1.0, ao, 0.8);
  out_color = vec4(colour, 1.0);
}
#endif
