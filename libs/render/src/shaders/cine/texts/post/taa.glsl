// Temporal antialiasing: this frame's pixel blended with its history, held to the
// neighbourhood's colour range.

vec3 tw(vec3 c) { return c / (1.0 + lum(c)); }
vec3 utw(vec3 c) { return c / max(1.0 - lum(c), 1e-3); }
vec3 to_ycocg(vec3 c) {
  return vec3(dot(c, vec3(0.25, 0.5, 0.25)), dot(c, vec3(0.5, 0.0, -0.5)), dot(c, vec3(-0.25, 0.5, -0.25)));
}
vec3 from_ycocg(vec3 y) { return vec3(y.x + y.y - y.z, y.x + y.z, y.x - y.y - y.z); }
vec3 history_at(vec2 uv) { return to_ycocg(tw(textureLod(sampler2D(tex_b, lin), uv, 0.0).rgb)); }
float box_distance(vec3 h, vec3 lo, vec3 hi) { return length(h - clamp(h, lo, hi)); }

vec4 taa(ivec2 px, vec2 uv) {
  ivec2 size = textureSize(tex_a, 0);
  vec3 cur = tw(texelFetch(tex_a, clamped(px, size), 0).rgb);
  if (frame.pb.w < 0.5 || frame.pc.w < 0.5) return vec4(utw(cur), 1.0);
  vec3 lo = vec3(3.0e38), hi = vec3(-3.0e38), m = vec3(0.0), m2 = vec3(0.0);
  float dn = 3.0e38;
  ivec2 nearest = px;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      ivec2 q = clamped(px + ivec2(i, j), size);
      vec3 y = to_ycocg(tw(texelFetch(tex_a, q, 0).rgb));
      lo = min(lo, y);
      hi = max(hi, y);
      m += y;
      m2 += y * y;
      float d = depth_at(q);
      if (d < dn) {
        dn = d;
        nearest = q;
      }
    }
  }
  m /= 9.0;
  vec3 sd = sqrt(max(m2 / 9.0 - m * m, vec3(0.0)));
  lo = max(lo, m - sd);
  hi = min(hi, m + sd);
  // Reprojected from the nearest depth, so a foreground edge moves with its object.
  vec3 p = world_at((vec2(nearest) + 0.5) * frame.res.zw, dn);
  vec4 previous = frame.prev_vp * vec4(p, 1.0);
  vec4 current = frame.vp_nj * vec4(p, 1.0);
  vec2 duv = previous.w <= 0.0 ? vec2(0.0) : (current.xy / current.w - previous.xy / previous.w) * vec2(0.5, -0.5);
  // Hero space rides with the fly camera and stays put on screen: the
  // unmoved history is a candidate too.
  vec3 history = history_at(uv);
  vec2 used = vec2(0.0);
  vec2 back = uv - duv;
  if (length(duv * frame.res.xy) > 0.5 && all(greaterThanEqual(back, vec2(0.0))) && all(lessThanEqual(back, vec2(1.0)))) {
    vec3 moved = history_at(back);
    if (box_distance(moved, lo, hi) <= box_distance(history, lo, hi)) {
      history = moved;
      used = duv;
    }
  }
  vec3 clipped = clamp(history, lo, hi);
  float motion = length(used * frame.res.xy);
  float extent = max(length(hi - lo), 1e-3);
  float reject = smoothstep(0.05, 0.5, length(history - clipped) / extent);
  float alpha = max(mix(0.1, 0.35, smoothstep(0.0, 24.0, motion)), 0.6 * reject);
  // The box works tone-weighted but the blend is linear: blending weighted
  // values would keep a one-pixel emissive strip lit at a tenth of its energy.
  return vec4(max(mix(utw(max(from_ycocg(clipped), vec3(0.0))), utw(cur), alpha), vec3(0.0)), 1.0);
}

#ifdef fs_taa
void fs_taa() { out_color = taa(frag_pixel(), v_uv); }
#endif
