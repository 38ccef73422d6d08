#version 450
// The swap morph's sparks: from the outgoing subject's points (normalised to
// their own frame) to the incoming head's points.
#extension GL_GOOGLE_include_directive : require
#include "intro_points.glsl"

vec2 start_on_screen(vec3 p) {
  if (u.apose_norm.w > 0.0) return posed(u.apose_vp, u.apose_m, u.apose_norm, p);
  float zoom = u.mcam.w > 0.0 ? u.mcam.w : 1.0;
  return fixed_framing(p) * zoom + u.mcam.xy;
}

void main() {
  if (u.morph.y <= 0.0) {
    nothing();
    return;
  }
  float s = a.w;
  float lt = clamp((u.morph.x - 0.35 * s) / 0.65, 0.0, 1.0);
  float e = ease(lt);
  float flight = sin(kPi * e);
  vec2 from = start_on_screen(a.xyz);
  vec2 to = head_on_screen(b.xyz);
  vec2 path = to - from;
  vec2 across = length(path) > 1e-5 ? normalize(vec2(-path.y, path.x)) : vec2(0.0, 1.0);
  float side = fract(s * 7.31) < 0.5 ? -1.0 : 1.0;
  vec2 centre = mix(from, to, e) + across * side * flight * (0.12 + 0.22 * s);
  float turn = 6.2831853 * s + u.clock.x * (1.5 + 2.0 * s) + 3.0 * kPi * e;
  float flip = cos(u.clock.x * (2.0 + 3.0 * s) + 11.0 * s * e);
  float size = u.morph.w / 2.6 * (1.0 + 2.2 * flight) * (0.7 + 0.6 * fract(5.3 * s)) * (u.res.y / 1080.0);
  float light = u.morph.y * (1.1 + 0.9 * flight + u.morph.z * u.clock.z * 0.8) * mix(1.0, b.w, e) *
                (0.75 + 0.5 * abs(flip));
  spark_quad(centre, size, turn, flip, prism(centre, s) * light);
}
