// Motion blur along the camera's screen velocity.

// The camera's screen velocity in uv at a point of depth d, at most 48
// pixels long; w 0 where the pixel stays as it is.
vec3 mblur_velocity(vec2 uv, float d) {
  vec3 p = world_at(uv, d);
  vec4 s = frame.shut_vp * vec4(p, 1.0);
  vec4 c = frame.vp_nj * vec4(p, 1.0);
  if (s.w <= 0.0) return vec3(0.0);
  vec2 velocity = (c.xy / c.w - s.xy / s.w) * vec2(0.5, -0.5) * frame.pc.x;
  float v = length(velocity * frame.res.xy);
  if (v < 0.5) return vec3(0.0);
  return vec3(velocity * min(1.0, 48.0 / v), 1.0);
}

vec4 mblur(ivec2 px, vec2 uv) {
  vec3 velocity = mblur_velocity(uv, depth_at(px));
  if (velocity.z == 0.0) return texelFetch(tex_a, clamped(px, textureSize(tex_a, 0)), 0);
  float jit = hash1(hash2u(uint(px.x) * 31u + uint(px.y), to_u32(frame.jit.z))) - 0.5;
  vec4 sum = vec4(0.0);
  for (int k = 0; k < 8; ++k) sum += sample_a(uv - velocity.xy * ((float(k) + 0.5 + jit) / 8.0 - 0.5));
  return sum / 8.0;
}

#ifdef fs_mblur
void fs_mblur() { out_color = mblur(frag_pixel(), v_uv); }
#endif
