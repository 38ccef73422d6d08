// Composition: the scene with its fog and, on the floor, its reflection.

bool on_floor(vec2 uv, float d) {
  if (frame.flr2.y <= 0.5 || frame.flr.z <= 0.0 || d >= 5000.0) return false;
  return abs(world_at(uv, d).y - frame.flr.x) < 0.01 + 0.002 * d;
}

vec4 compose(vec2 uv, vec2 pos) {
  vec3 c = sample_a(uv).rgb;
  float d = depth_at(pixel_of(pos));
  if (on_floor(uv, d)) c += floor_reflection(uv, pos, d);
  vec4 fog = fog_up(pos, d);
  c = c * fog.a + fog.rgb;
  return vec4(max(c, vec3(0.0)), 1.0);
}

#ifdef fs_compose
void fs_compose() { out_color = compose(v_uv, gl_FragCoord.xy); }
#endif
