// Binding bone drivers to a skeleton and turning the bones they drive.
#include "render/detail/anim/bones.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "base/log.hpp"

namespace render::anim {
namespace {

namespace math = frame::math;
using core::bones::BoneDriver;
using core::bones::Drive;
using Target = BoundDriver::Target;

// The match is exact, and the first node wins when names repeat.
std::optional<std::size_t> node_named(const Skeleton& skeleton, std::string_view name) {
  const auto found = std::ranges::find(skeleton.names, name);
  if (found == skeleton.names.end()) return std::nullopt;
  return static_cast<std::size_t>(found - skeleton.names.begin());
}

// The spring states of the drivers kept through a rebinding: a new driver
// takes the state of the first old one on the same bone with the same drive.
std::vector<DriverState> carried_states(const std::optional<core::bones::Anim>& old,
                                        const std::vector<DriverState>& states,
                                        const std::vector<BoneDriver>& drivers) {
  std::vector<DriverState> out(drivers.size());
  if (!old) return out;
  // Old drivers and their states are paired by index, so only the part both lists cover can be
  // carried over.
  const std::size_t pairs = std::min(old->bones.size(), states.size());
  for (std::size_t i = 0; i < drivers.size(); ++i) {
    for (std::size_t k = 0; k < pairs; ++k) {
      if (old->bones[k].bone == drivers[i].bone && old->bones[k].drive == drivers[i].drive) {
        out[i] = states[k];
        break;
      }
    }
  }
  return out;
}

// Returns an entry even when a name is not found, so `bound` stays index for index with the driver
// list; drive relies on that.
BoundDriver bind_driver(const BoneDriver& driver, const Skeleton& skeleton, std::vector<std::string>& missing) {
  BoundDriver bound;
  const auto bone = node_named(skeleton, driver.bone);
  if (bone) {
    bound.bone = *bone;
  } else {
    missing.push_back(fmt::format("bone {}", driver.bone));
  }
  // A sway needs no target. A camera target leaves the default kind, which goal resolves to the
  // camera position.
  if (driver.drive != Drive::Sway && driver.target != core::bones::camera()) {
    if (const auto target = node_named(skeleton, driver.target)) {
      bound.kind = Target::Node;
      bound.target = *target;
    } else {
      bound.kind = Target::Unusable;
      missing.push_back(fmt::format("target {}", driver.target));
    }
  }
  // Comes after the target lookup, so that a missing bone overrides a target that was found.
  if (!bone) bound.kind = Target::Unusable;
  return bound;
}

// `v` no longer than `limit`.
Vec3 limited(Vec3 v, float limit) {
  const float squared = math::dot(v, v);
  // Comparing squares spares the root for short vectors, and a zero vector returns here before any
  // division.
  if (!(squared > limit * limit)) return v;
  return v * (limit / std::sqrt(squared));
}

// One critically damped spring step of `state` toward `goal`.
void spring_step(DriverState& state, Vec3 goal, float smooth, float dt) {
  // This is the closed-form solution of the spring, so a long step cannot make it blow up, and a
  // step of 0 leaves the state as it was. From rest at 0 towards 1 with smooth 0.2 and dt 0.1,
  // omega is 10, e is 0.368, and the value reaches 0.264.
  const float omega = 2.0f / std::max(smooth, 0.001f);
  const float e = std::exp(-omega * dt);
  const Vec3 c = state.value - goal;
  const Vec3 k = (state.velocity + c * omega) * dt;
  state.velocity = (state.velocity - k * omega) * e;
  state.value = goal + (c + k) * e;
}

// The vector's length is the angle in radians and its direction the axis. A zero vector has no
// axis, so it returns before the division.
Quat rotation_of(Vec3 v) {
  const float angle = math::length(v);
  if (!(angle > 0.0f)) return {};
  return math::axis_angle(v * (1.0f / angle), angle);
}

// Inputs shared by the drivers of one frame. It only refers to the two vectors, so they must
// outlive it; drive builds it anew on each call.
struct Frame {
  const std::vector<NodeTransform>& world;
  const std::vector<Quat>& rest_rotations;
  Vec3 camera;
  float phase;  // radians: one turn per beat
};

// The rotation vector, in the bone's parent space, that the driver aims for.
Vec3 goal(const BoneDriver& driver, const BoundDriver& bound, const Frame& frame, Quat local, float level) {
  if (driver.drive == Drive::Sway) {
    // An axis of no length becomes zero, and the sway then vanishes.
    const Vec3 axis = math::normalize_or(math::vec3(driver.axis), {});
    // rate_beats is the length of one full swing in beats. With a rate of 2, beat 0.5 gives a
    // phase of pi, halved to pi/2, the peak of the swing.
    const float swing = std::sin(frame.phase / std::max(driver.rate_beats, 0.001f));
    // `local` carries the axis from the bone's own space into its parent's. The aiming branch
    // below works with world directions instead, and drive converts its result.
    return math::rotate(local, axis) *
           (swing * driver.amp_deg * (std::numbers::pi_v<float> / 180.0f) * driver.amount * level);
  }
  // The direction in the bone's own space that is to point at the target.
  Vec3 g;
  if (driver.aim) {
    g = math::vec3(*driver.aim);
  } else if (driver.drive == Drive::Reach) {
    g = {0.0f, 1.0f, 0.0f};
  } else {
    // The bone's own direction that faced world +Z at rest.
    g = bound.bone < frame.rest_rotations.size()
            ? math::rotate(math::conjugate(frame.rest_rotations[bound.bone]), {0.0f, 0.0f, 1.0f})
            : Vec3{0.0f, 0.0f, 1.0f};
  }
  const NodeTransform& bone = frame.world[bound.bone];
  const Vec3 p = bound.kind == Target::Node && bound.target < frame.world.size()
                     ? frame.world[bound.target].translation
                     : frame.camera;
  return aim_rot(math::rotate(bone.rotation, g), p - bone.translation, level * driver.amount);
}

}  // namespace

// Resolves names to indices once and keeps them until the settings or the number of nodes change,
// so a missing name is logged once per binding and not on each frame.
void Rig::bind(const core::bones::Anim& anim, const Skeleton& skeleton, std::string_view src) {
  if (bound_anim && *bound_anim == anim && bound_nodes == skeleton.names.size()) return;
  // Reads the old settings next to the old states, so it must run before bound_anim is replaced at
  // the end.
  driver_state = carried_states(bound_anim, driver_state, anim.bones);
  std::vector<std::string> missing;
  bound.clear();
  for (const BoneDriver& driver : anim.bones) bound.push_back(bind_driver(driver, skeleton, missing));
  mix_clip.reset();
  if (anim.mix) {
    const auto found = std::ranges::find(skeleton.clips, anim.mix->clip, &anim::Clip::name);
    if (found != skeleton.clips.end()) {
      mix_clip = static_cast<std::size_t>(found - skeleton.clips.begin());
    } else {
      missing.push_back(fmt::format("clip {}", anim.mix->clip));
    }
  }
  if (!missing.empty()) base::log_error(fmt::format("anim {}: no {} in the model; ignored", src, fmt::join(missing, ", ")));
  rest_rotations.clear();
  // World-space rest rotations, from which goal derives the default facing direction.
  for (const NodeTransform& node : world(skeleton, skeleton.rest)) rest_rotations.push_back(node.rotation);
  bound_nodes = skeleton.names.size();
  bound_anim = anim;
}

// Needs a preceding bind with the same settings, because drivers, bindings and spring states are
// matched by index.
void Rig::drive(const core::bones::Anim& anim, const Skeleton& skeleton, const core::features::MusicFrame& music,
                Vec3 camera, Pose& pose, float dt) {
  if (anim.bones.empty()) return;
  // Every driver aims from the pose as it was before any driver turned it.
  const std::vector<NodeTransform> before = world(skeleton, pose);
  const float turn = 2.0f * std::numbers::pi_v<float>;
  // Without a usable beat the phase runs at two turns per second, as it would at 120 bpm: 0.25 s
  // is half a turn.
  const float phase = std::isfinite(music.beat) ? turn * music.beat : turn * 2.0f * music.time_s;
  const Frame frame{before, rest_rotations, camera, phase};
  for (std::size_t i = 0; i < anim.bones.size(); ++i) {
    if (i >= bound.size() || i >= driver_state.size()) continue;
    const BoneDriver& driver = anim.bones[i];
    const BoundDriver& b = bound[i];
    if (b.kind == Target::Unusable || b.bone >= pose.size() || b.bone >= before.size()) continue;
    const std::optional<std::size_t> parent = b.bone < skeleton.parents.size() ? skeleton.parents[b.bone] : std::nullopt;
    // For a unit quaternion the conjugate is the inverse, so this takes world vectors into the
    // parent's space.
    const Quat parent_inverse =
        parent && *parent < before.size() ? math::conjugate(before[*parent].rotation) : Quat{};
    const float level = driver.band ? band_level(*driver.band, music) : 1.0f;
    // Read from the pose being edited, so a second driver on the same bone adds its turn to the
    // first one's.
    const Quat local = pose[b.bone].rotation;
    Vec3 r = goal(driver, b, frame, local, level);
    if (driver.drive != Drive::Sway) r = math::rotate(parent_inverse, r);
    const float max = driver.max_rad();
    // Limiting the goal stops the spring from chasing a turn beyond the maximum. Its value is
    // limited again below, because leftover velocity can carry it past the goal.
    r = limited(r, max);
    spring_step(driver_state[i], r, driver.smooth, dt);
    const Vec3 v = limited(driver_state[i].value, max);
    // The turn is expressed in the parent's space, so it multiplies from the left, on top of the
    // clip's rotation.
    pose[b.bone].rotation = math::normalize(rotation_of(v) * local);
  }
}

}  // namespace render::anim
