/*
 * Turns a time in beats into placed bone matrices for a dancer. Dancer::eval gets the current and
 * previous bar from the planner, base samples the dance, eases over the bar change and places the
 * result, and lock_foot then corrects each leg so a planted foot does not slide. The pose,
 * blend_pose and scratch buffers are shared by these steps and overwritten on each call, so base
 * must have filled the output before the feet are locked.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "base/numeric.hpp"
#include "character/dance/play.hpp"

namespace character::dance::play {

using math::Quat;
using plan::BarPlan;

namespace {

constexpr float two_pi = 6.2831855f;
// The bar-start blend eases over this many seconds.
constexpr float blend_seconds = 0.6f;

// The ground shift is added after scaling, because ground_offset measured it on roots that were
// already scaled.
Vec3 scaled_root(const Body& body, Vec3 r) { return {r.x * body.scale, r.y * body.scale + body.ground, r.z * body.scale}; }

// Samples the dance at a node position into the pose, its root scaled.
FrameAt sample_pose(const Library& library, const Body& body, double position, skin::SkeletonPose& pose) {
  const FrameAt at = library.frame_at(position);
  const Take& take = library.takes[at.take];
  library.sample(take.frame_start, take.frames, at.mirrored ? &body.mirror : nullptr, pose.root, pose.rotations,
                 at.frame);
  pose.root = scaled_root(body, pose.root);
  return at;
}

// The node position `beat` beats into a bar, spreading the segment over it.
double position_in(const BarPlan& plan, float beat) {
  // A bar has four beats, so a segment of 8 nodes moves two nodes per beat: beat 2 gives start +
  // 4.
  return static_cast<double>(beat * static_cast<float>(plan.count) * 0.25f) + plan.start;
}

}  // namespace

// Builds the transform that turns the segment to the planned heading and puts its first root at
// the planned x and z. Height is left as sampled. The given pose is overwritten with the segment's
// first frame.
Mat4 anchor(const Library& library, const Body& body, const BarPlan& plan, skin::SkeletonPose& pose) {
  sample_pose(library, body, plan.start, pose);
  const Vec3 r = pose.root;
  const std::size_t count = library.beats.size();
  std::size_t node = plan.start;
  float sign = two_pi;
  // Nodes from count upward are the mirrored copies of the beats; mirroring reverses the sign of
  // the recorded facing.
  if (node >= count) {
    node -= count;
    sign = -two_pi;
  }
  node = std::min(node, count - 1);
  // Cancels the recorded facing (65536 to a turn) and adds the planned heading (1024 to a turn).
  // Facing 16384 with heading 256 gives 0 for a plain node and half a turn for a mirrored one.
  const float theta = static_cast<float>(library.beats[node].facing) * (-1.0f / 65536) * sign +
                      static_cast<float>(plan.heading) * (1.0f / 1024) * two_pi;
  const float sine = std::sin(theta), cosine = std::cos(theta);
  const Quat q{0, std::sin(theta / 2), 0, std::cos(theta / 2)};
  const Vec3 p{static_cast<float>(plan.x) * 0.001f * body.scale, 0,
               static_cast<float>(plan.z) * 0.001f * body.scale};
  const Vec3 turned{r.x * cosine + r.z * sine, 0, -r.x * sine + r.z * cosine};
  return Mat4::from_rt(q, p - turned);
}

void base(const Library& library, const Body& body, const BarPlan& current, const BarPlan* previous,
          skin::SkeletonPose& pose, skin::SkeletonPose& blend, float beat, float spb, std::span<Mat4> out) {
  Mat4 placed = anchor(library, body, current, blend);
  const float tau = beat * spb;
  // Written as a negated comparison so that a NaN tau also skips the blend.
  if (!previous || !(tau < blend_seconds)) {
    sample_pose(library, body, position_in(current, beat), pose);
  } else {
    const Mat4 placed_before = anchor(library, body, *previous, blend);
    const std::size_t bones = std::min(body.skeleton.size(), Mirror::max_bones);
    const std::size_t held = std::min(bones, blend.rotations.size());
    std::array<Quat, Mirror::max_bones> ended;
    sample_pose(library, body, static_cast<double>(previous->start) + previous->count, blend);
    // Saved now because blend is sampled again below for the start of the current segment;
    // end_before has to be taken before that for the same reason.
    std::copy_n(blend.rotations.begin(), held, ended.begin());
    const Vec3 end_before = Mat4::transform_point(placed_before, blend.root);
    sample_pose(library, body, current.start, blend);
    const Vec3 start_now = Mat4::transform_point(placed, blend.root);
    sample_pose(library, body, position_in(current, beat), pose);

    // The weight is 1 at the bar start and falls smoothly to about 0.09 at 0.4 s; the clamped
    // factor then brings it to 0 at 0.6 s.
    const float w = std::clamp((blend_seconds - tau) / 0.2f, 0.0f, 1.0f) * (1 + 10 * tau) * std::exp(-10 * tau);
    for (std::size_t i = 0; i < std::min(held, pose.rotations.size()); ++i) {
      Quat d = ended[i] * math::conjugate(blend.rotations[i]);
      // Both signs are the same rotation; a non-negative w makes the easing take the shorter way
      // round.
      if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
      // Interpolates from identity at weight 0 to d at weight 1. At beat 0 the bone therefore
      // shows exactly the rotation the previous segment ended on.
      const Quat eased = math::normalise({d.x * w, d.y * w, d.z * w, (d.w - 1) * w + 1});
      pose.rotations[i] = math::normalise(eased * pose.rotations[i]);
    }
    placed = Mat4::mul(Mat4::from_rt(Quat::identity(), (end_before - start_now) * w), placed);
  }
  const auto bones = out.first(std::min(out.size(), body.skeleton.size()));
  skin::pose_model(body.skeleton, pose, bones);
  for (Mat4& m : bones) m = Mat4::mul(placed, m);
}

// blend_pose is copied from pose, which relies on the class declaring pose first, since members
// are initialised in declaration order.
Dancer::Dancer(const Library& library, const Body& body, std::uint32_t seed)
    : planner(library, seed),
      pose{std::vector<Quat>(body.skeleton.size()), {}},
      blend_pose(pose),
      scratch(body.skeleton.size()) {}

void Dancer::eval(const Library& library, const Body& body, plan::BarLookup lookup, std::span<Mat4> out,
                  double time, float spb) {
  const double t = std::isfinite(time) ? std::max(time, 0.0) : 0.0;
  // Time 9.5 is bar 2, beat 1.5. A negative or non-finite time has already become 0.
  const auto bar = base::saturate_cast<std::uint32_t>(std::floor(t / 4));
  const auto beat = static_cast<float>(t - 4.0 * bar);
  const BarPlan current = planner.bar(library, bar, lookup);
  // In forward playback the call above has already planned this bar, so it is just looked up.
  const BarPlan before = bar > 0 ? planner.bar(library, bar - 1, lookup) : BarPlan{};
  const BarPlan* previous = bar > 0 ? &before : nullptr;
  base(library, body, current, previous, pose, blend_pose, beat, spb, out);
  if (!foot_lock) return;

  const FrameAt now = library.frame_at(position_in(current, beat));
  // A mirrored segment plants the recording's other foot.
  lock_foot(library, body, current, previous, out, body.left_leg, now.mirrored ? 2 : 1, now, spb);
  lock_foot(library, body, current, previous, out, body.right_leg, now.mirrored ? 1 : 2, now, spb);
}

// Finds the frame where the foot's present contact began, poses the body at that moment into
// scratch, and bends the leg so the ball returns to where it stood then.
void Dancer::lock_foot(const Library& library, const Body& body, const BarPlan& current, const BarPlan* previous,
                       std::span<Mat4> out, const Leg& leg, std::uint8_t bit, const FrameAt& now, float spb) {
  // Leg bones come from a character file: one past the matrices is left as posed.
  if (std::max({leg.thigh, leg.calf, leg.foot, leg.ball}) >= out.size()) return;
  const Take& take = library.takes[now.take];
  const auto last = static_cast<std::int64_t>(take.frames) - 1;
  const std::int64_t frame_now = std::min(last, static_cast<std::int64_t>(std::round(now.frame)));
  const std::int64_t frame_first =
      std::min(static_cast<std::int64_t>(std::round(library.frame_at(current.start).frame)), frame_now);
  const auto planted = [&](std::int64_t frame) { return (library.contacts[take.frame_start + frame] & bit) != 0; };

  // Frames since the recording lifted the foot: it lets go over three.
  std::int64_t lifted = 0;
  // If the foot was planted up to frame 40 and the current frame is 42, lifted ends at 2 and the
  // contact is taken to end at 40.
  if (!planted(frame_now)) {
    lifted = 1;
    while (lifted <= 3 && !(frame_now >= frame_first + lifted && planted(frame_now - lifted))) ++lifted;
    if (lifted > 3) return;
  }
  const std::int64_t contact_end = frame_now - lifted;
  // Walks back through the unbroken contact, at most 90 frames and not past the segment's first
  // frame.
  std::int64_t contact = contact_end;
  while (contact > frame_first && contact_end - contact <= 89 && planted(contact - 1)) --contact;

  // Where in the bar the contact began.
  const std::size_t beats = library.beats.size();
  std::uint32_t j = 0;
  while (j + 1 < current.count && library.beats[std::min((current.start + j) % beats + 1, beats - 1)].frame <
                                      static_cast<float>(contact))
    ++j;
  const std::size_t index = (current.start + j) % beats;
  const float from = library.beats[index].frame;
  const float to = library.beats[std::min(index + 1, beats - 1)].frame;
  const float fraction = to > from ? std::clamp((static_cast<float>(contact) - from) / (to - from), 0.0f, 1.0f) : 0.0f;
  // Reverses position_in: in an 8-node segment, j = 2 with fraction 0.5 is beat 1.25.
  const float beat = (static_cast<float>(j) + fraction) * 4 / static_cast<float>(current.count);
  // The same easing applies at that beat, so the target is where the foot was placed then, before
  // any foot lock.
  base(library, body, current, previous, pose, blend_pose, beat, spb, scratch);

  // Full strength while planted, then 0.75, 0.5 and 0.25 over the three frames after lifting.
  const float pull = 1 - static_cast<float>(lifted) * 0.25f;
  const Vec3 foot_now = out[leg.foot].translation(), ball_now = out[leg.ball].translation();
  const Vec3 target = foot_now + (scratch[leg.ball].translation() - ball_now) * pull;
  two_bone(out, leg, target);
}

}  // namespace character::dance::play
