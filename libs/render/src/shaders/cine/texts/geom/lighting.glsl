// Lighting, shared by the world and model programs: the lit colour at a point, a pixel's
// footprint and antialiased grid lines.

vec3 shade_ao(vec3 p, vec3 n, vec3 base, float metallic, float roughness, float ao) {
  vec3 v = normalize(frame.eye.xyz - p);
  float nv = max(dot(n, v), 0.001);
  float alpha = max(roughness * roughness, 0.002);
  vec3 f0 = mix(vec3(0.04), base, metallic);
  vec3 color = vec3(0.0);
  for (uint i = 0u; i < light_count(); ++i) {
    vec3 l;
    vec3 radiance = light_in(i, p, l) * rim_gate(i, n, v);
    float nl = dot(n, l);
    if (nl <= 0.0) continue;
    if (frame.lights[i].ex.x > 0.5) radiance *= shadow_at(p + 0.02 * n, io_shadow, io_compare);
    vec3 h = normalize(l + v);
    vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
    vec3 specular = ggx(n, h, alpha) * smith(nv, nl, alpha) * fresnel / (4.0 * nv * nl + 0.0001);
    vec3 diffuse = (1.0 - fresnel) * (1.0 - metallic) * base / PI;
    color += (diffuse + specular) * radiance * nl;
  }
  vec3 r = reflect(-v, n);
  vec3 e = env_brdf(f0, roughness, nv);
  if (env_on()) {
    color += env_spec(r, roughness) * e * ao + env_diffuse(n) * base * (1.0 - metallic) * (1.0 - e) * ao;
  } else {
    color += (0.8 * sky(r, roughness) + studio_env(p, r, roughness)) * e * ao +
             0.5 * sky(n, 1.0) * base * (1.0 - metallic) * (1.0 - e) * ao;
  }
  return color + base * frame.fogc.rgb * 0.15 * (1.0 + frame.fog2.y) * ao;
}

vec3 shade(vec3 p, vec3 n, vec3 base, float metallic, float roughness) {
  return shade_ao(p, n, base, metallic, roughness, 1.0);
}

// One pixel at `p` in world units.
float pixel_footprint(vec3 p) { return distance(p, frame.eye.xyz) * 2.0 * frame.cam.z / frame.res.y; }

// Antialiased lines at every integer of x, without derivatives so that it
// holds inside per-element branches; `scale` is x per world unit.
float line(float x, float width, float scale, float footprint) {
  float w = footprint * scale * 1.5 + width;
  return sstep(w, 0.0, 0.5 - abs(fract(x) - 0.5)) * min(1.0, 0.5 / max(w, 0.0001));
}
