// A frame's pose evaluation and the pose helpers the rig builds on.
#include "render/detail/anim/bones.hpp"

#include <algorithm>
#include <cmath>

namespace render::anim {
namespace {

namespace math = frame::math;
using core::features::MusicFrame;
using core::features::Signal;

// Frames further apart than this (a pause, a stall) count as this long, so
// springs and clocks do not leap.
constexpr float kLongestStep = 0.1f;

// What the clip sampling is given for one frame. A tempo of 0 switches off the beat lock in
// clip_time.
struct ClipClock {
  float clock, tempo, speed;
};

// Also sets the player's fade length; clearing it makes Player::pose use its default of 0.3 s.
ClipClock clip_clock(Rig& rig, anim::Player& player, const core::scene::Model& model, float speed,
                     const MusicFrame& music, float dt) {
  if (!model.anim) {
    player.fade.reset();
    return {music.time_s, music.tempo_bpm, speed};
  }
  const core::bones::Anim& anim = *model.anim;
  player.fade = anim.fade;
  if (!anim.speed_band) return {music.time_s, music.tempo_bpm, speed};
  // The band runs the clip's own clock, in seconds: a beat lock would fight
  // the changing speed.
  const float s = speed * (1.0f + anim.speed_gain * band_level(*anim.speed_band, music));
  // Time is accumulated because multiplying the whole elapsed time by a changing speed would make
  // the clip jump. The speed is already contained in the clock, so 1 is returned for it. With
  // speed 1, gain 0.5 and level 0.8, a step of 0.02 s advances the clock by 0.028 s; a negative
  // speed holds it still.
  rig.clock += std::max(s, 0.0f) * dt;
  return {rig.clock, 0.0f, 1.0f};
}

// The first clip starts without a fade. Asking for the current clip again leaves a running fade
// alone, while a change in mid-fade drops the older clip and fades from the current one.
void change_clip(anim::Player& player, std::optional<std::size_t> clip, float clock) {
  if (!player.started) {
    player.current = clip;
    player.previous.reset();
    player.started = true;
    return;
  }
  if (clip == player.current) return;
  player.previous = player.current;
  player.current = clip;
  // Must come from the same clock that Player::pose is given, since the fade's progress is their
  // difference.
  player.switched_at = clock;
}

float mix_weight(const core::bones::ClipMix& mix, const MusicFrame& music) {
  const float weight = mix.band ? mix.weight * band_level(*mix.band, music) : mix.weight;
  return std::clamp(weight, 0.0f, 1.0f);
}

}  // namespace

float band_level(Signal band, const MusicFrame& music) {
  float level = 0.0f;
  switch (band) {
    case Signal::Energy: level = music.energy; break;
    case Signal::Bass: level = music.bass; break;
    case Signal::Mid: level = music.mid; break;
    case Signal::High: level = music.high; break;
    case Signal::Onset: level = music.onset; break;
    case Signal::Kick: level = music.kick; break;
    case Signal::Beat: level = music.beat_level; break;
    case Signal::Bar:
      // Only the position within the bar counts: 3.25 gives 0.25, and -0.25 gives 0.75.
      level = music.bar - std::trunc(music.bar);
      if (level < 0.0f) level += 1.0f;
      break;
  }
  return std::clamp(level, 0.0f, 1.0f);
}

// Evaluates one frame in a fixed order: clock, clip change, cross-fade, extra clip mix, bone
// drivers. The drivers come last because they turn bones of the finished clip pose.
void pose(Rig& rig, anim::Player& player, const Skeleton& skeleton, const core::scene::Model& model,
          std::optional<std::size_t> clip, float speed, const MusicFrame& music, Vec3 camera, Pose& out) {
  // The first frame and a time that runs backwards both give a step of 0; a gap of 2 s counts as
  // 0.1 s.
  const float dt = rig.last_time ? std::min(kLongestStep, std::max(0.0f, music.time_s - *rig.last_time)) : 0.0f;
  rig.last_time = music.time_s;
  const ClipClock c = clip_clock(rig, player, model, speed, music, dt);
  change_clip(player, clip, c.clock);
  player.pose(skeleton, out, c.clock, music.beat, c.tempo, c.speed);
  if (!model.anim) return;
  const core::bones::Anim& anim = *model.anim;
  // Has to run before mix_clip is read and before drive, as it resolves the names both depend on.
  rig.bind(anim, skeleton, model.src);
  const float v = anim.mix ? mix_weight(*anim.mix, music) : 0.0f;
  if (rig.mix_clip && *rig.mix_clip < skeleton.clips.size() && v > 0.0f) {
    anim::sample_clip(skeleton, rig.mix_clip, c.clock, music.beat, c.tempo, c.speed, rig.mix_buffer);
    mix_pose(out, rig.mix_buffer, v);
  }
  rig.drive(anim, skeleton, music, camera, out, dt);
}

// Composes translation, rotation and scale separately, so each node's world rotation can be read
// directly. `order` must put parents first; a node whose parent is absent or out of range counts
// as a root.
std::vector<NodeTransform> world(const Skeleton& skeleton, std::span<const NodeTransform> pose) {
  std::vector<NodeTransform> out(skeleton.rest.size(), NodeTransform{});
  for (const std::size_t e : skeleton.order) {
    if (e >= out.size()) continue;
    const NodeTransform local = e < pose.size() ? pose[e] : skeleton.rest[e];
    const std::optional<std::size_t> parent = e < skeleton.parents.size() ? skeleton.parents[e] : std::nullopt;
    if (!parent || *parent >= out.size()) {
      out[e] = local;
      continue;
    }
    const NodeTransform& p = out[*parent];
    // The parent's scale stretches the offset before its rotation turns it: scale 2 at (1, 0, 0)
    // puts an unrotated child with offset (0, 3, 0) at (1, 6, 0).
    const Vec3 scaled{p.scale.x * local.translation.x, p.scale.y * local.translation.y,
                      p.scale.z * local.translation.z};
    out[e] = {p.rotation * local.rotation, p.translation + math::rotate(p.rotation, scaled),
              {p.scale.x * local.scale.x, p.scale.y * local.scale.y, p.scale.z * local.scale.z}};
  }
  return out;
}

// The turn from one direction to the other as a rotation vector, axis times angle in radians,
// scaled by `weight`. Zero if either direction has no length.
Vec3 aim_rot(Vec3 from, Vec3 to, float weight) {
  const Vec3 a = math::normalize_or(from, {}), b = math::normalize_or(to, {});
  if (a == Vec3{} || b == Vec3{}) return {};
  const Quat q = math::from_to(a, b);
  const Vec3 axis{q.x, q.y, q.z};
  const float y = math::length(axis);
  // Equal directions give no axis; returning here avoids dividing by a length near zero.
  if (!(y >= 1e-8f)) return {};
  // y is the sine and q.w the cosine of half the angle. For a quarter turn both are 0.7071, atan2
  // gives pi/4, and the full weight yields pi/2.
  return axis * (2.0f * std::atan2(y, q.w) * weight / y);
}

// `weight` is the share of `mix`: 0 leaves the pose alone and 1 replaces it. Nodes beyond the
// shorter of the two stay unchanged.
void mix_pose(Pose& pose, std::span<const NodeTransform> mix, float weight) {
  const float w = std::clamp(weight, 0.0f, 1.0f);
  if (!(w > 0.0f)) return;
  for (std::size_t i = 0; i < std::min(pose.size(), mix.size()); ++i) {
    NodeTransform& p = pose[i];
    p.rotation = math::slerp(p.rotation, mix[i].rotation, w);
    p.translation = mix[i].translation * w + p.translation * (1.0f - w);
    p.scale = mix[i].scale * w + p.scale * (1.0f - w);
  }
}

}  // namespace render::anim
