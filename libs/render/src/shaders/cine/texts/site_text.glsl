// Generated 3D text inside the website pipeline: the solid word into the site's HDR target
// with full coverage, and its view depth into the auxiliary target. The site has no light list
// beyond one sun and its gradient sky.

#ifdef fs_site_text
// One sun and the sky: the terms of the text's own lights (`lit`) for each
// light of the frame, then the sky's reflection and its diffuse share.
vec3 shade(vec3 p, vec3 n, vec3 base, float metallic, float rough) {
  vec3 v = normalize(frame.eye.xyz - p);
  float nv = max(dot(n, v), 0.001);
  vec3 f0 = mix(vec3(0.04), base, metallic);
  vec3 c = vec3(0.0);
  for (uint i = 0u; i < light_count(); ++i) {
    vec3 l;
    vec3 radiance = light_in(i, p, l);
    c += lit(n, v, l, radiance, base, metallic, rough);
  }
  c += sky(reflect(-v, n), rough) * env_brdf(f0, rough, nv) * 0.8;
  return c + sky(n, 1.0) * base * (1.0 - metallic) * 0.5;
}
#endif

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
