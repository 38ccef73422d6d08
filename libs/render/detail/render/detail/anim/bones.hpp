#pragma once
// The pose of one skinned model instance for one frame: the music-driven
// clip clock, the clip player, a second clip mixed in by weight, and bone
// drivers that turn single bones toward the camera or a node, or sway them
// on the beat, smoothed by springs. The caller keeps one `anim::Player` and
// one `Rig` per instance and calls `pose` once a frame on the render thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/bones.hpp"
#include "core/model.hpp"
#include "core/music_frame.hpp"
#include "core/signal.hpp"
#include "render/detail/anim/anim.hpp"

namespace render::anim {

using anim::NodeTransform;
using anim::Pose;
using anim::Quat;
using anim::Skeleton;
using anim::Vec3;

// The level of `band` in this frame, limited to 0 .. 1: "bar" is the
// position within the bar, the others the matching level.
float band_level(core::features::Signal band, const core::features::MusicFrame& music);

struct BoundDriver {
  enum class Target : std::uint8_t {
    None,      // a sway driver, or one aiming at the camera
    Node,      // `target` is the node aimed at
    Unusable,  // a bone or target missing from the model: the driver is skipped
  };
  std::size_t bone = 0;
  Target kind = Target::None;
  std::size_t target = 0;
};

// A driver's spring: the smoothed rotation vector and its velocity.
struct DriverState {
  Vec3 value;
  Vec3 velocity;
};

// The posing state of one model instance; it starts unbound.
struct Rig {
  std::optional<std::size_t> mix_clip;
  std::vector<BoundDriver> bound;         // one per driver of `bound_anim`
  std::vector<DriverState> driver_state;  // one per driver of `bound_anim`
  std::vector<Quat> rest_rotations;       // world rotation of every node at rest
  Pose mix_buffer;                        // reused for the mix clip
  std::optional<core::bones::Anim> bound_anim;
  std::size_t bound_nodes = 0;
  std::optional<float> last_time;
  float clock = 0.0f;  // seconds; advances only while `speed_band` is set

  // Resolves the drivers and the mix clip against `skeleton` unless the rig
  // is already bound to an equal `anim` and a skeleton of as many nodes.
  // Names the model lacks are logged once per binding with `src`.
  void bind(const core::bones::Anim& anim, const Skeleton& skeleton, std::string_view src);
  // Turns the driven bones of `pose` (in place) for a frame step of `dt`
  // seconds; `camera` is the point, in the model's space, that drivers aiming
  // at "camera" turn toward.
  void drive(const core::bones::Anim& anim, const Skeleton& skeleton, const core::features::MusicFrame& music,
             Vec3 camera, Pose& pose, float dt);
};

// The whole evaluation of a frame into `out`: frame step, clip clock, the
// player's clip change to `clip` and its pose, then (with the model's `anim`)
// binding, the mix clip and the drivers.
void pose(Rig& rig, anim::Player& player, const Skeleton& skeleton, const core::scene::Model& model,
          std::optional<std::size_t> clip, float speed, const core::features::MusicFrame& music, Vec3 camera,
          Pose& out);

// The world transform of every node; nodes past the end of `pose` take
// their rest transform.
std::vector<NodeTransform> world(const Skeleton& skeleton, std::span<const NodeTransform> pose);

// The turn aiming `from` at `to`, times `weight`, as axis × angle in
// radians; zero when either direction is zero.
Vec3 aim_rot(Vec3 from, Vec3 to, float weight);

// Moves `pose` toward `mix` by `weight` (limited to 0 .. 1).
void mix_pose(Pose& pose, std::span<const NodeTransform> mix, float weight);

}  // namespace render::anim
