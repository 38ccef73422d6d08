/*
 * Bends and swings a leg so that its foot reaches a target, then gives the foot back its earlier
 * orientation. The knee angle is set first, from the law of cosines, because the swing at the hip
 * aims the foot position that the bend produces. The matrices are edited in place, and an early
 * return leaves them untouched.
 */
#include <algorithm>
#include <cmath>

#include "character/dance/play.hpp"

namespace character::dance::play {

using math::Quat;

namespace {

bool usable(float length) { return std::isfinite(length) && length > 1e-9f; }

Vec3 axis(const Mat4& m, int column) { return {m.at(column, 0), m.at(column, 1), m.at(column, 2)}; }

// The rigid motion rotating by q about `centre`.
Mat4 turn_about(Quat q, Vec3 centre) { return Mat4::from_rt(q, centre - math::rotate(q, centre)); }

}  // namespace

void two_bone(std::span<Mat4> matrices, const Leg& leg, Vec3 target) {
  if (std::max({leg.thigh, leg.calf, leg.foot, leg.ball}) >= matrices.size()) return;
  Mat4& thigh = matrices[leg.thigh];
  Mat4& calf = matrices[leg.calf];
  Mat4& foot = matrices[leg.foot];
  Mat4& ball = matrices[leg.ball];
  const Vec3 a = thigh.translation(), b = calf.translation(), c = foot.translation();
  const float l1 = math::length(b - a);
  if (l1 < 0.0001f) return;
  const float l2 = math::length(c - b);
  if (l2 < 0.0001f) return;
  // Reach stays 0.001 inside the folded and straight limits. Bones of 0.5 and 0.4 give 0.101 to
  // 0.899, so a target 1.2 away is solved as 0.899.
  const float lo = std::abs(l1 - l2) + 0.001f;
  const float hi = (l1 + l2) - 0.001f;
  // A bone shorter than 0.001 leaves no reach to choose from.
  if (lo > hi) return;

  // Taken before the turns below, because foot and ball are references into the matrices being
  // changed.
  const Vec3 foot_axes[3] = {axis(foot, 0), axis(foot, 1), axis(foot, 2)};
  const Mat4 ball_on_foot = Mat4::mul(Mat4::rigid_inverse(foot), ball);

  const Vec3 h = target - a;
  const float d = std::min(hi, std::max(lo, math::length(h)));
  const float cos_target = std::clamp(((l1 * l1 + l2 * l2) - d * d) / ((2 * l1) * l2), -1.0f, 1.0f);
  const float cos_current = std::clamp(math::dot(a - b, c - b) / (l1 * l2), -1.0f, 1.0f);

  Quat bend = Quat::identity();
  Vec3 knee_axis = math::cross(a - b, c - b);
  float knee_length = math::length(knee_axis);
  // A straight leg has no bend plane and its cross product vanishes, so the thigh's own x axis
  // serves as the hinge.
  if (!usable(knee_length)) {
    knee_axis = math::rotate(Mat4::rotation(thigh), {1, 0, 0});
    knee_length = math::length(knee_axis);
  }
  if (usable(knee_length)) {
    const Vec3 unit{knee_axis.x / knee_length, knee_axis.y / knee_length, knee_axis.z / knee_length};
    // Both angles are the inner angle at the knee: going from 90 to 120 degrees gives +30, which
    // opens the leg.
    const float theta = std::acos(cos_target) - std::acos(cos_current);
    const Vec3 v = unit * std::sin(theta / 2);
    bend = {v.x, v.y, v.z, std::cos(theta / 2)};
  }
  const Mat4 knee = turn_about(bend, b);
  for (Mat4* m : {&calf, &foot, &ball}) *m = Mat4::mul(knee, *m);

  const Quat swing = Quat::from_to(foot.translation() - a, h);
  const Mat4 hip = turn_about(swing, a);
  for (Mat4* m : {&thigh, &calf, &foot, &ball}) *m = Mat4::mul(hip, *m);

  foot = Mat4::from_rt(Quat::from_basis(foot_axes[0], foot_axes[1], foot_axes[2]), foot.translation());
  ball = Mat4::mul(foot, ball_on_foot);
}

}  // namespace character::dance::play
