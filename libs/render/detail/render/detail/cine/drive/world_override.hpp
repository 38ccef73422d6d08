#pragma once
// A world's camera cut handed to the face scene for one frame, and the
// world passes asked for it. The record is the 17 floats the face scene
// keeps; everything that reads the cut reads this one declaration.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/camera.hpp"
#include "core/music_frame.hpp"

namespace render::cine::drive {

// The cut a world pass gives: a camera shot when `has_pose`, the shot's lens
// value and the beat the shot started at.
struct WorldCut {
  bool has_pose = false;
  core::scene::Shot pose;
  float lens = 50.0f;
  float start_beat = 0.0f;
};

// The 17 floats, in this order. Without a cut every float is 0, the pose
// flag included; without a pose the shot's floats stay 0.
struct WorldOverride {
  float pose = 0.0f;        // 0 pose flag: 1 when the cut gives a camera shot
  float zoom = 0.0f;        // 1 shot zoom factor at its end
  float distance = 0.0f;    // 2 shot distance
  float dolly = 0.0f;       // 3 distance factor at its end
  float yaw = 0.0f;         // 4 degrees at its start
  float arc = 0.0f;         // 5 degrees added over it
  float angle = 0.0f;       // 6 elevation, degrees
  float roll = 0.0f;        // 7 degrees
  float frame_x = 0.0f;     // 8..10 offset of the framed point
  float frame_y = 0.0f;
  float frame_z = 0.0f;
  float bars = 0.0f;        // 11 shot length in bars
  float look = 0.0f;        // 12 the shot's look selector
  float exposure = 0.0f;    // 13
  float lens = 0.0f;        // 14 the cut's lens value
  float start_beat = 0.0f;  // 15 the beat the shot started at
  float spare = 0.0f;       // 16 unused, 0
  friend bool operator==(const WorldOverride&, const WorldOverride&) = default;
};
static_assert(sizeof(WorldOverride) == 17 * sizeof(float));
static_assert(offsetof(WorldOverride, lens) == 14 * sizeof(float));
static_assert(offsetof(WorldOverride, start_beat) == 15 * sizeof(float));

// The cut laid out as the 17 floats; all zero without one.
WorldOverride override_of(const std::optional<WorldCut>& cut);

// The camera shot the floats carry, when their pose flag is set.
std::optional<core::scene::Shot> shot_of(const WorldOverride& floats);

// What the world director leaves for one world: whether it is the pick, the
// pick's look, and how far it has faded in (`share`, which replaces the
// world's own presence while `one` is 1). The layout is the world pass's row.
struct WorldState {
  std::uint64_t shown = 0;   // 1 or 0
  std::uint64_t look = 0;    // the director's second index
  std::uint32_t one = 1;
  float share = 0.0f;
  float start = 0.0f;
  float full = 1.0f;
  std::uint64_t zero = 0;
  std::uint32_t zero32 = 0;
  friend bool operator==(const WorldState&, const WorldState&) = default;
};

// The row of a world no director chooses: it shows at its own presence.
inline constexpr WorldState kUndirected{.one = 0};

// What the drive asks of a world pass: it hands it the director's row of the
// frame, then asks its weight when its row reports one, and its cut.
class CutPass {
 public:
  virtual ~CutPass() = default;
  virtual void show(const WorldState& row) = 0;
  virtual std::optional<float> weight() const = 0;
  virtual std::optional<WorldCut> cut(const core::features::MusicFrame& music) = 0;
};

// The passes asked in order, skipping those whose weight (1 when unreported)
// times 1 - `hidden` is 0 or less; the first cut given is kept.
WorldOverride frame_override(std::span<CutPass* const> passes, float hidden, const core::features::MusicFrame& music);

}  // namespace render::cine::drive
