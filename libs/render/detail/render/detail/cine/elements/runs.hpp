#pragma once
// The small pure steps the floating facial elements and the flyers share:
// which parts of a rig are live at a bar (the seeded schedule replayed from
// bar 0), where the face is in this frame, where a floating element orbits
// round it, and the camera-facing frames along a chain. Nothing is kept
// between calls, so any frame can be computed on its own.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "render/detail/cine/elements/rig.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/frame/math.hpp"

namespace render::cine::elements {

using frame::math::Vec3;

// The schedule is replayed up to this bar at most: the same cap as the
// dancers' bar, far past any song, so a huge clock cannot stall a frame.
inline constexpr std::uint32_t kLastReplayedBar = 1u << 20;

// The unit draw of a 64-bit key: the top 24 bits of its SplitMix64 output.
float unit_draw(std::uint64_t key);
// ((i × 40503) xor salt) rotated left by 32, xor `seed`.
std::uint64_t salted_key(std::uint64_t i, std::uint64_t salt, std::uint64_t seed);
inline float salted_draw(std::uint64_t i, std::uint64_t salt, std::uint64_t seed) {
  return unit_draw(salted_key(i, salt, seed));
}

// u of ((i × 40503 + salt) xor `key`) rotated left by 32, xor `seed`: a
// draw that changes with the step, beat or bar folded into `key`.
float keyed_draw(std::uint64_t i, std::uint64_t salt, std::uint64_t key, std::uint64_t seed);

// The live limit of the schedule at a bar.
using LiveLimit = std::function<std::uint32_t(std::uint32_t bar)>;

// The runs of `rig` live at bar clock `bar`, by its `active` selector.
std::vector<Run> active_runs(const ElementsRig& rig, float bar);

// The seeded schedule of `parts` parts: the runs started at bars 0 to
// min(last, kLastReplayedBar), at most one per bar, while fewer than
// max(limit(bar), 1) runs are open.
std::vector<Run> auto_runs(const ElementsRig& rig, std::size_t parts, std::uint64_t seed, std::uint32_t last,
                           const LiveLimit& limit);

// Per part, the first bar at which it may start.
std::vector<std::uint32_t> run_ready_bars(const ElementsRig& rig, std::uint64_t seed, std::size_t parts);
// The parts ready at bar `bar`, ascending.
std::vector<std::size_t> ready_manifests(std::span<const std::uint32_t> ready, std::uint64_t bar);

// The face of the frame: its centre, nose point and size.
struct FaceAnchor {
  Vec3 centre{0.0f, 0.35f, -0.4f};
  Vec3 nose{0.0f, 0.35f, -0.3f};
  float size = 0.11f;
};
// The anchor of the first face row with its wire on; the default without one.
FaceAnchor face_anchor(std::span<const ElemU> rows);

// Where the floating element `id` of `rig` is at beat `beat`, kept out of
// the face and out of the view from `eye` at scale `scale`.
Vec3 element_orbit_pos(const ElementsRig& rig, std::uint64_t seed, std::uint64_t id, const FaceAnchor& anchor,
                       Vec3 eye, float beat, float scale);

// One point of a chain: its position, tangent, camera-facing normal and the
// value carried with it.
struct PathFrame {
  Vec3 position, tangent, normal;
  float value = 0.0f;
};
static_assert(sizeof(PathFrame) == 40);
// The frames of the first `count` points of `points` seen from `eye`.
std::vector<PathFrame> path_frames(std::span<const Vec3> points, std::size_t count, Vec3 eye,
                                   std::span<const float> values);

}  // namespace render::cine::elements
