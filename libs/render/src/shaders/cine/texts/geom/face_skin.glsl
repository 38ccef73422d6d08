// The skin of a face: its two-lobe lighting and the light grid it emits.

// Two GGX lobes (broad j.x/j.y, wet j.z/j.w) with a warm wrapped terminator.
vec3 skin_shade(uint row, vec3 p, vec3 n, vec3 base, float cavity) {
  vec4 j = elems.rows[row].j;
  float kz = elems.rows[row].k.z;
  const float f0 = 0.028;
  vec3 v = normalize(frame.eye.xyz - p);
  float nv = max(dot(n, v), 0.001);
  float a1 = max(j.x * j.x, 0.002), a2 = max(j.z * j.z, 0.002);
  vec3 wrap = kz * vec3(1.0, 0.55, 0.4);
  vec3 color = vec3(0.0);
  for (uint i = 0u; i < light_count(); ++i) {
    vec3 l;
    vec3 radiance = light_in(i, p, l) * rim_gate(i, n, v);
    float nl = dot(n, l);
    if (nl <= -kz) continue;
    if (frame.lights[i].ex.x > 0.5) radiance *= shadow_at(p + 0.02 * n, io_shadow, io_compare);
    vec3 diffuse = clamp((nl + wrap) / (1.0 + wrap), 0.0, 1.0) * base / PI;
    vec3 specular = vec3(0.0);
    if (nl > 0.0) {
      vec3 h = normalize(l + v);
      float fresnel = f0 + (1.0 - f0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
      float lobes = j.y * ggx(n, h, a1) * smith(nv, nl, a1) + j.w * ggx(n, h, a2) * smith(nv, nl, a2);
      specular = vec3(lobes * fresnel / (4.0 * nv * nl + 0.0001) * nl);
    }
    color += (diffuse * (1.0 - f0) + specular * cavity) * radiance;
  }
  vec3 r = reflect(-v, n);
  vec3 fog = frame.fogc.rgb * 0.15 * (1.0 + frame.fog2.y);
  vec3 e = env_brdf(vec3(f0), j.z, nv);
  if (env_on()) {
    color += (env_spec(r, j.x) * j.y + env_spec(r, j.z) * j.w) * e * cavity + (env_diffuse(n) + fog) * base * cavity;
  } else {
    vec3 wet = 0.8 * sky(r, j.z) + studio_env(p, r, j.z) * frame.env.y;
    color += (0.8 * sky(r, j.x) * j.y + wet * j.w) * e * cavity + (0.5 * sky(n, 1.0) + fog) * base * cavity;
  }
  return color;
}

// The light grid of a face: lines and corner dots, the scan band once a bar,
// a ring out from the face centre on every beat and a twinkle on the highs.
// `aa`: the screen footprint of the grid coordinates.
vec3 face_emit(uint row, vec3 loc, vec3 n, vec3 v, vec2 q, vec2 aa) {
  vec2 off = fract(q + 0.5) - 0.5;
  vec2 d = abs(off);
  vec2 h = max(vec2(0.022), 0.75 * aa);
  vec2 cover = (1.0 - smoothstep(h - aa / 2.0, h + aa / 2.0, d)) * 0.022 / h;
  float grid_line = max(cover.x, cover.y);
  float a = max(aa.x, aa.y);
  float r = max(0.08, 1.2 * a);
  float grid_dot = (1.0 - smoothstep(r - a / 2.0, r + a / 2.0, length(off))) * min(1.0, 0.08 / r);
  float facing = smoothstep(0.08, 0.35, abs(dot(n, v)));
  float centre = elems.rows[row].e.y;
  float body = mix(0.3, 1.0, smoothstep(centre - 0.75, centre - 0.35, loc.y));
  float yb = centre + 0.42 - fract(frame.au2.w);
  float band = exp(-pow((loc.y - yb) / 0.07, 2.0));
  float region = 0.25 + 0.75 * exp(-pow((loc.y - yb) / 0.2, 2.0));
  float b = fract(frame.jit.w);
  float rd = length(vec2(loc.x, loc.y - centre));
  float ring = loc.z >= 0.0 ? exp(-pow((rd - 0.9 * b) / 0.05, 2.0)) * (1.0 - b) : 0.0;
  float twinkle = 0.75 + 0.5 * frame.au.w * hash3f(floor(vec3(q, frame.jit.w)));
  vec3 g = elems.rows[row].b.rgb + 0.18;
  vec3 accent = elems.rows[row].d.rgb;
  float kick = frame.au.x;
  vec3 e = grid_line * (g * (region * (0.8 + 0.2 * kick) + 1.2 * ring) + 1.6 * accent * band) +
           grid_dot * (1.5 * g * twinkle * region + 2.0 * accent * band);
  return e * elems.rows[row].a.z * facing * body;
}
