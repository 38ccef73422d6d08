#version 450
// The travel sparks: while the world director travels, each spark streams
// between the lens (just past the frame's edge) and its point on the head,
// inward on an arrival (kind 1) and outward on a departure (kind -1), over
// and over at its own phase.
#extension GL_GOOGLE_include_directive : require
#include "intro_points.glsl"

vec3 palette_colour(float s, vec2 at) {
  int count = int(clamp(u.mcam.y, 0.0, 32.0));
  if (count < 1) return prism(at, s);
  return u.anims[min(int(s * float(count)), count - 1)].rgb;
}

void main() {
  float progress = clamp(u.morph.x, 0.0, 1.0);
  if (u.morph.y <= 0.0 || progress <= 0.0) {
    nothing();
    return;
  }
  float s = a.w;
  float cycle = fract(s + 2.0 * progress);
  float inward = u.mcam.x >= 0.0 ? ease(cycle) : 1.0 - ease(cycle);
  vec2 head = head_on_screen(b.xyz);
  float angle = 6.2831853 * fract(s * 7.0);
  vec2 lens = head + vec2(cos(angle), sin(angle)) * 1.6;
  vec2 centre = mix(lens, head, inward);
  float near_lens = 1.0 - inward;
  float flight = sin(kPi * cycle);
  float turn = 6.2831853 * s + u.clock.x * (1.5 + 2.0 * s);
  float flip = cos(u.clock.x * (2.0 + 3.0 * s));
  float size = u.morph.w / 2.6 * (1.0 + 3.0 * near_lens) * (0.7 + 0.6 * fract(5.3 * s)) * (u.res.y / 1080.0);
  // Brightest mid-travel; each spark fades in and out along its stream.
  float light = u.morph.y * sin(kPi * progress) * (0.6 + 0.8 * flight + u.morph.z * u.clock.z * 0.8) * b.w *
                (0.75 + 0.5 * abs(flip));
  spark_quad(centre, size, turn, flip, palette_colour(s, centre) * light);
}
