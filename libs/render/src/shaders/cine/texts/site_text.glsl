// Generated 3D text inside the website pipeline: the solid word into the site's HDR target
// with full coverage, and its view depth into the auxiliary target. The site has no light list
// beyond one sun and its gradient sky.

vec3 shade(vec3 p, vec3 n, vec3 base, float metallic, float rough) {
  vec3 v = normalize(frame.eye.xyz - p);
  float nv = max(dot(n, v), 0.001);
  float a = max(rough * rough, 0.002);
  vec3 f0 = mix(vec3(0.04), base, metallic);
  vec3 c = vec3(0.0);
  for (uint i = 0u; i < light_count(); ++i) {
    vec3 l;
    vec3 radiance = light_in(i, p, l);
    float nl = dot(n, l);
    if (nl <= 0.0) continue;
    vec3 h = normalize(l + v);
    vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
    vec3 specular = ggx(n, h, a) * smith(nv, nl, a) * fresnel / (4.0 * nv * nl + 0.0001);
    vec3 diffuse = (1.0 - fresnel) * (1.0 - metallic) * base / PI;
    c += (diffuse + specular) * radiance * nl;
  }
  c += sky(reflect(-v, n), rough) * env_brdf(f0, rough, nv) * 0.8;
  return c + sky(n, 1.0) * base * (1.0 - metallic) * 0.5;
}

float view_depth(vec3 p) { return dot(p - frame.eye.xyz, normalize(frame.fwd.xyz)); }

#ifdef fs_site_text
// SiteOut
layout(location = 0) out vec4 out_site_col;
layout(location = 1) out vec4 out_site_aux;

void fs_site_text() {
  out_site_col = vec4(text_color(gl_FrontFacing).rgb, 1.0);
  out_site_aux = vec4(view_depth(t_world), 0.0, 0.0, 0.0);
}
#endif
