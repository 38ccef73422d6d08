#pragma once
// A generative world drawn without a mesh: once a frame its pass turns the
// world's settings, the music and the world director's row into one element
// row (the GPU builds the world from that row and the vertex index), perhaps
// a second row right after it, and perhaps a camera cut. Render thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/camera.hpp"
#include "core/music_frame.hpp"
#include "core/world_scheduler.hpp"
#include "render/detail/cine/records.hpp"

namespace render::cine::worlds {

// The world director's row of one pass, written every frame.
struct WorldRow {
  std::uint64_t id = 0;
  std::uint64_t second = 0;
  std::uint32_t flags = 0;  // bit 0: `amount` is set
  float amount = 0.0f;      // the world's presence, 0..1
  float spare = 0.0f;       // passed through unchanged
  float scale = 1.0f;
  std::array<float, 3> offset{};  // the march world adds it to its centre
  friend bool operator==(const WorldRow&, const WorldRow&) = default;
};
static_assert(offsetof(WorldRow, flags) == 16 && offsetof(WorldRow, amount) == 20 && offsetof(WorldRow, scale) == 28 &&
              offsetof(WorldRow, offset) == 32 && sizeof(WorldRow) == 48);

inline constexpr std::uint32_t kAmountSet = 1;

// The row's amount when its flag says it is set, else `otherwise`.
inline float row_amount(const WorldRow& row, float otherwise) {
  return (row.flags & kAmountSet) != 0 ? row.amount : otherwise;
}

// What the director's row overrules of a world's own settings: its presence
// when the row sets an amount, and its look while it is the director's pick.
inline core::worlds::Overrides overrides_of(const WorldRow& row) {
  core::worlds::Overrides overrides;
  if ((row.flags & kAmountSet) != 0) overrides.presence = row.amount;
  if (row.id != 0) overrides.look = static_cast<std::size_t>(row.second);
  return overrides;
}

// The palette colour of a slot index (white where the palette has none).
using Palette = std::function<std::array<float, 3>(std::size_t slot)>;

// A palette colour with `w` in its fourth place.
inline Vec4 colour_with(const Palette& palette, std::size_t slot, float w) {
  const std::array<float, 3> rgb = palette(slot);
  return {rgb[0], rgb[1], rgb[2], w};
}

// A camera cut a world asks for: the pose of its shot when the shot has one,
// the shot's lens value and the beat the shot started at.
struct Cut {
  std::optional<core::scene::Shot> pose;
  float lens = 0.0f;
  float start_beat = 0.0f;
  friend bool operator==(const Cut&, const Cut&) = default;
};

class WorldPass {
 public:
  virtual ~WorldPass() = default;

  // Vertices drawn per instance.
  virtual std::uint32_t verts() const = 0;
  // The shapes the world can show.
  virtual std::vector<std::string_view> shape_names() const = 0;
  // This frame's element row; none when the world shows nothing.
  virtual std::optional<ElemU> row(const core::features::MusicFrame& music, const WorldRow& world,
                                   const Palette& palette) = 0;
  // A second row the world's program reads right after its row.
  virtual std::optional<ElemU> extra() { return std::nullopt; }
  // The camera cut the world asks for this frame.
  virtual std::optional<Cut> cut(const core::features::MusicFrame&) { return std::nullopt; }
};

}  // namespace render::cine::worlds
