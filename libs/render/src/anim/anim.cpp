// Sampling clips, playing them with a cross-fade, and joint matrices.
#include "render/detail/anim/anim.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "base/panic.hpp"

namespace render::anim {
namespace {

namespace math = frame::math;

// The loader guarantees every index; one out of range is a fault of ours.
template <typename T>
const T& checked(const std::vector<T>& list, std::size_t i, const char* what) {
  if (i >= list.size()) base::panic(fmt::format("{} index {} outside {} entries", what, i, list.size()));
  return list[i];
}

// Quaternions are stored as x, y, z, w, so w is the last component of a channel value.
Quat quat(const Vec4& v) { return {v[0], v[1], v[2], v[3]}; }
Vec4 vec4(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 xyz(const Vec4& v) { return {v[0], v[1], v[2]}; }

// Weighting both ends returns exactly `a` at s = 0 and exactly `b` at s = 1 for finite values.
Vec4 mix(const Vec4& a, const Vec4& b, float s) {
  Vec4 out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = a[i] * (1.0f - s) + b[i] * s;
  return out;
}

// A cubic-spline rotation: unit length, or zero when it has no finite
// positive inverse length.
Vec4 unit_or_zero(const Vec4& v) {
  const float inverse = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
  // A zero vector gives 1/0 = infinity, which the first test rejects together with NaN. A sum that
  // overflows gives 1/infinity = 0, which the second test rejects.
  if (!std::isfinite(inverse) || !(inverse > 0.0f)) return {};
  return {v[0] * inverse, v[1] * inverse, v[2] * inverse, v[3] * inverse};
}

// The cubic segment from key h to key g = h + 1. Each key owns three consecutive values:
// in-tangent, value, out-tangent; key 2 has them at 6, 7 and 8. The segment needs the out-tangent
// of h and the in-tangent of g.
Vec4 hermite(const Channel& c, std::size_t h, std::size_t g, float s, float dt) {
  const Vec4& p0 = checked(c.values, 3 * h + 1, "key value");
  const Vec4& m0 = checked(c.values, 3 * h + 2, "key value");
  const Vec4& m1 = checked(c.values, 3 * g, "key value");
  const Vec4& p1 = checked(c.values, 3 * g + 1, "key value");
  const float s2 = s * s, s3 = s2 * s;
  // `a` and `d` weigh the two key values and sum to 1. `b` and `e` weigh the tangents, which are
  // per second and so are scaled by the key spacing. At s = 0.5 the weights are 0.5, 0.125 dt, 0.5
  // and -0.125 dt.
  const float a = 2 * s3 - 3 * s2 + 1, b = (s3 - 2 * s2 + s) * dt, d = -2 * s3 + 3 * s2, e = (s3 - s2) * dt;
  Vec4 out;
  for (std::size_t i = 0; i < 4; ++i) out[i] = a * p0[i] + b * m0[i] + d * p1[i] + e * m1[i];
  return c.property == Property::Rotation ? unit_or_zero(out) : out;
}

// The pose's transform of `node` with channel value `v` applied.
void apply(const Channel& c, const Vec4& v, NodeTransform& node) {
  switch (c.property) {
    case Property::Translation: node.translation = xyz(v); break;
    case Property::Rotation: node.rotation = math::normalize(quat(v)); break;
    case Property::Scale: node.scale = xyz(v); break;
  }
}

// Nodes without a channel keep what `out` already holds, so callers fill it with the rest pose
// first. A channel for a node beyond the pose is skipped.
void sample_channels(const Clip& clip, float t, Pose& out) {
  for (const Channel& c : clip.channels)
    if (c.node < out.size()) apply(c, c.sample(t), out[c.node]);
}

// `into` moves towards `from` by `weight` (rotation along the shorter arc).
void blend(const NodeTransform& from, NodeTransform& into, float weight) {
  // The slerp runs from `from` to `into`, hence 1 - weight: a weight of 0.25 keeps three quarters
  // of `into`.
  into.rotation = math::slerp(from.rotation, into.rotation, 1.0f - weight);
  into.translation = into.translation * (1.0f - weight) + from.translation * weight;
  into.scale = into.scale * (1.0f - weight) + from.scale * weight;
}

}  // namespace

// Holds the first key's value up to the first time and the last key's value from the last time on;
// in between, a binary search finds the surrounding keys. `times` must ascend. A channel without
// keys gives zeros.
Vec4 Channel::sample(float time) const {
  const std::size_t k = times.size();
  const bool cubic = interpolation == Interpolation::CubicSpline;
  if (k == 0) return {};
  // A time that is not a number fails every comparison and lands here.
  if (k == 1 || !(time > times[0])) return checked(values, cubic ? 1 : 0, "key value");
  // For cubic keys 3k - 2 is the middle entry of the last triple: three keys hold nine values and
  // the last key value is at 7.
  if (time >= times[k - 1]) return checked(values, cubic ? 3 * k - 2 : k - 1, "key value");
  // g: the number of keys at or before `time`.
  std::size_t low = 0, size = k;
  // times[low] <= time holds throughout, since the first key was tested above. With times 0, 1, 2,
  // 3 and time 1.5, low goes 0, 0, 1, which gives h = 1, g = 2 and s = 0.5.
  while (size > 1) {
    const std::size_t half = size / 2;
    if (time >= times[low + half]) low += half;
    size -= half;
  }
  // The early returns leave time strictly between the first and last key, so g is between 1 and k
  // - 1 and h cannot wrap below zero.
  const std::size_t g = low + (time >= times[low] ? 1 : 0), h = g - 1;
  const float dt = times[g] - times[h];
  const float s = dt > 0.0f ? (time - times[h]) / dt : 0.0f;
  switch (interpolation) {
    case Interpolation::Step: return checked(values, h, "key value");
    case Interpolation::CubicSpline: return hermite(*this, h, g, s, dt);
    case Interpolation::Linear: break;
  }
  const Vec4& a = checked(values, h, "key value");
  const Vec4& b = checked(values, g, "key value");
  if (property == Property::Rotation) return vec4(math::slerp(quat(a), quat(b), s));
  return mix(a, b, s);
}

// Turns a running clock into seconds within the clip. With a finite beat and a positive tempo the
// loop is fitted to a whole number of beats; otherwise the scaled clock wraps at the duration.
float clip_time(float duration, float clock, float beat, float tempo, float speed) {
  if (!(duration > 0.0f)) return 0.0f;
  if (std::isfinite(beat) && tempo > 0.0f) {
    // A 1.9 s clip at 120 bpm and speed 1 spans 3.8 beats, rounded to 4. At beat 5 that is 1.25
    // cycles, phase 0.25, so 0.475 s into the clip.
    const float beats = (tempo * duration / 60.0f) / std::max(speed, 0.001f);
    // The minimum of one beat keeps the division below defined for a clip shorter than half a
    // beat.
    const std::uint32_t n = std::max<std::uint32_t>(base::saturate_cast<std::uint32_t>(std::round(beats)), 1);
    const float cycles = beat / static_cast<float>(n);
    float phase = cycles - std::trunc(cycles);
    // trunc rounds towards zero, so a negative beat leaves a negative fraction: -0.25 becomes
    // 0.75.
    if (phase < 0.0f) phase += 1.0f;
    return phase * duration;
  }
  float t = std::fmod(clock * speed, duration);
  if (t < 0.0f) t += std::abs(duration);
  return t;
}

void sample_clip(const Skeleton& skeleton, std::optional<std::size_t> clip, float clock, float beat, float tempo,
                 float speed, Pose& out) {
  // A missing or out-of-range clip therefore yields the plain rest pose.
  out.assign(skeleton.rest.begin(), skeleton.rest.end());
  if (!clip || *clip >= skeleton.clips.size()) return;
  const Clip& c = skeleton.clips[*clip];
  sample_channels(c, clip_time(c.duration, clock, beat, tempo, speed), out);
}

// Samples the current clip, then blends the previous one back in with whatever weight the fade has
// left. Both are sampled at the same clock and beat, so the old clip keeps moving while it fades
// out.
void Player::pose(const Skeleton& skeleton, Pose& out, float clock, float beat, float tempo, float speed) const {
  sample_clip(skeleton, current, clock, beat, tempo, speed, out);
  const float length = fade ? std::max(*fade, 0.001f) : 0.3f;
  if (!previous) return;
  // With a length of 0.3 s, 0.1 s after the switch p is 1/3 and the previous clip still weighs
  // 2/3.
  const float p = std::clamp((clock - switched_at) / length, 0.0f, 1.0f);
  const float w = p >= 1.0f ? 0.0f : 1.0f - p;
  if (!(w > 0.0f)) return;
  Pose before;
  sample_clip(skeleton, previous, clock, beat, tempo, speed, before);
  for (std::size_t i = 0; i < std::min(out.size(), before.size()); ++i) blend(before[i], out[i], w);
}

void blend_from(const Skeleton& skeleton, const Clip& clip, std::uint32_t beats, Pose& pose, float beat, float clock,
                float tempo, float weight) {
  if (!(weight > 0.0f)) return;
  Pose extra(skeleton.rest.begin(), skeleton.rest.end());
  // Picks the speed that makes clip_time arrive at `beats` beats per loop. A 2 s clip at 120 bpm
  // spans 4 beats; for 8 beats the speed is 0.5, and clip_time computes 4 / 0.5 = 8.
  const float speed =
      beats > 0 && tempo > 0.0f && clip.duration > 0.0f ? (tempo * clip.duration / 60.0f) / static_cast<float>(beats)
                                                         : 1.0f;
  sample_channels(clip, clip_time(clip.duration, clock, beat, tempo, speed), extra);
  for (std::size_t i = 0; i < std::min(pose.size(), extra.size()); ++i) blend(extra[i], pose[i], weight);
}

void Skeleton::joint_matrices(std::span<const NodeTransform> pose, std::vector<Mat4>& out) const {
  std::vector<Mat4> world(rest.size(), frame::math::kIdentity);
  // `order` must list a parent before its children: each node multiplies by its parent's finished
  // world matrix, which is still the identity if the parent has not been visited.
  for (const std::size_t e : order) {
    const Mat4 local = (e < pose.size() ? pose[e] : checked(rest, e, "rest node")).matrix();
    const std::optional<std::size_t> parent = checked(parents, e, "parent node");
    if (e >= world.size()) base::panic(fmt::format("order node {} outside {} nodes", e, world.size()));
    world[e] = parent ? checked(world, *parent, "parent node") * local : local;
  }
  out.clear();
  const std::size_t count = std::min(joints.size(), inverse_binds.size());
  // Read right to left: the inverse bind takes a vertex into joint space, the joint's world matrix
  // poses it, and `root` is applied last.
  for (std::size_t j = 0; j < count; ++j)
    out.push_back(root * checked(world, joints[j], "joint node") * inverse_binds[j]);
}

}  // namespace render::anim
