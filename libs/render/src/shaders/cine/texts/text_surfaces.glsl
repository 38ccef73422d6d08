// Extruded text surfaces: chrome, glass, neon and matte, lit by the scene lights and sky plus
// two lights that travel with the camera, with the dissolve and its glowing edge.

// The host's surface lighting: the geometry pass's, or the site's.
vec3 shade(vec3 p, vec3 n, vec3 base, float metallic, float roughness);

#if defined(vs_text) || defined(fs_text) || defined(fs_site_text)
#ifdef vs_text
#define TEXT_VARYING out
#else
#define TEXT_VARYING in
#endif
layout(location = 0) TEXT_VARYING vec3 t_world;
layout(location = 1) TEXT_VARYING vec3 t_normal;
layout(location = 2) TEXT_VARYING vec3 t_rest;  // the unposed em-space position
layout(location = 3) flat TEXT_VARYING uint t_g;
layout(location = 4) flat TEXT_VARYING float t_kind;
#endif

#ifdef vs_text
// TIn: the word mesh vertex.
layout(location = 0) in vec4 in_tpos;       // xyz, letter index
layout(location = 1) in vec4 in_tnormal;    // xyz, part kind
layout(location = 2) in vec4 in_tcentroid;  // triangle centroid, triangle random

void vs_text() {
  uint g = uint(max(roundEven(in_tpos.w), 0.0));
  GlyphU row = glyph(g);
  vec3 p = in_tpos.xyz, n = in_tnormal.xyz;
  shard(p, n, in_tcentroid.xyz, in_tcentroid.w, row);
  p = melt(p, row);
  vec3 posed = (row.m * vec4(p, 1.0)).xyz;
  vec3 world = word_to_world(posed);
  gl_Position = frame.vp * vec4(world, 1.0);
  t_world = world;
  t_normal = word_dir_to_world((row.m * vec4(n, 0.0)).xyz);
  t_rest = in_tpos.xyz;
  t_g = g;
  t_kind = in_tnormal.w;
}
#endif

#if defined(fs_text) || defined(fs_site_text)
// A studio around the camera, so chrome reads in a dark world.
vec3 studio(vec3 d, float rough) {
  Basis b = camera_basis();
  float x = dot(d, b.right), y = dot(d, b.up);
  float soft = mix(0.05, 0.5, rough);
  float top = sstep(0.35 - soft, 0.75 + soft, y);
  float strip = sstep(0.18 + soft, 0.0, abs(y - 0.1)) * smoothstep(0.2, 0.8, abs(x));
  float low = sstep(-0.1, -0.7, y);
  return 1.6 * top + mix(vec3(1.0), txt.col2.rgb, 0.5) * 1.1 * strip + txt.col.rgb * 0.5 * low;
}

// One GGX light toward l with colour c.
vec3 lit(vec3 n, vec3 v, vec3 l, vec3 c, vec3 base, float metallic, float roughness) {
  float nl = dot(n, l);
  if (nl <= 0.0) return vec3(0.0);
  float nv = max(dot(n, v), 0.001);
  float a = max(roughness * roughness, 0.002);
  vec3 f0 = mix(vec3(0.04), base, metallic);
  vec3 h = normalize(l + v);
  vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
  vec3 specular = ggx(n, h, a) * smith(nv, nl, a) * fresnel / (4.0 * nv * nl + 0.0001);
  vec3 diffuse = (1.0 - fresnel) * (1.0 - metallic) * base / PI;
  return (diffuse + specular) * c * nl;
}

vec4 text_color(bool front) {
  GlyphU g = glyph(t_g);
  float xn = t_rest.x / max(txt.word.x, 0.05) + 0.5;
  int field = to_i32(roundEven(txt.mode.x));
  float value, threshold;
  if (field == 1) {
    value = xn + 0.03 * noise3(t_rest * 15.0);
    threshold = 1.2 * g.a.x - 0.1;
  } else if (field == 2) {
    value = 1.0 - xn + 0.03 * noise3(t_rest * 15.0);
    threshold = 1.2 * g.a.x - 0.1;
  } else {
    value = 0.5 + 0.42 * noise3(t_rest * 7.0 + txt.col2.w) + 0.08 * noise3(t_rest * 23.0);
    threshold = g.a.x;
  }
  bool whole = g.a.x >= 0.999;
  if (!whole && value > threshold) discard;
  float edge = whole ? 0.0 : sstep(0.06, 0.0, threshold - value);

  vec3 n = normalize(t_normal);
  if (!front) n = -n;
  vec3 v = normalize(frame.eye.xyz - t_world);
  float nv = max(dot(n, v), 0.001);
  float fresnel = pow(1.0 - nv, 5.0);
  vec3 r = reflect(-v, n);

  vec3 col = txt.col.rgb, acc = txt.col2.rgb;
  int material = to_i32(roundEven(txt.col.w));
  int kind = to_i32(roundEven(t_kind));
  bool bevel = kind == 1 || kind == 3;
  vec3 base;
  float metallic = 0.0, roughness;
  vec3 emission = vec3(0.0);
  if (material == 0) {
    base = mix(vec3(0.92), col, 0.55);
    metallic = 1.0;
    roughness = kind == 2 ? 0.2 : 0.12;
  } else if (material == 1) {
    base = vec3(0.02);
    roughness = 0.05;
    emission = col * (0.25 + 0.5 * (1.0 - nv)) + (bevel ? acc * 1.2 : vec3(0.0));
  } else if (material == 2) {
    base = col * 0.08;
    roughness = 0.3;
    emission = col * (bevel ? 5.0 : (kind == 2 ? 1.4 : 0.35));
  } else {
    base = col;
    roughness = 0.75;
  }

  Basis b = camera_basis();
  vec3 c = shade(t_world, n, base, metallic, roughness);
  c += lit(n, v, normalize(-0.7 * b.f + 0.6 * b.up - 0.45 * b.right), mix(vec3(1.0), acc, 0.3) * 2.2, base, metallic,
           roughness);
  c += lit(n, v, normalize(0.6 * b.f + 0.35 * b.up + 0.5 * b.right), acc * 3.0, base, metallic, roughness);
  vec3 f0 = mix(vec3(0.04), base, metallic);
  if (material == 0) {
    c += studio(r, roughness) * env_brdf(f0, roughness, nv);
  } else if (material == 1) {
    c += (studio(r, 0.05) + sky(r, 0.0)) * (0.06 + 0.94 * fresnel);
  } else if (material == 3) {
    c += studio(n, 1.0) * base * 0.25;
  }
  emission += acc * (0.9 * g.a.z + 3.0 * g.b.y) * (0.4 + 0.6 * (kind <= 1 ? 1.0 : 0.4)) + acc * 6.0 * edge;
  return vec4(c + emission, 1.0);
}
#endif

#ifdef fs_text
layout(location = 0) out vec4 out_text;

void fs_text() { out_text = text_color(gl_FrontFacing); }
#endif
