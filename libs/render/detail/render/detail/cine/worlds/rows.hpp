#pragma once
// The scene's world list and the per-frame assembly of its element rows:
// the director's rows after the show's live override, the dim of all worlds,
// and the instances the world programs draw. Render thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/detail/cine/worlds/pass.hpp"

namespace render::cine::worlds {

enum class WorldKind : std::uint32_t { Tunnel = 0, Prism = 1, March = 2 };

struct WorldEntry {
  WorldKind kind = WorldKind::Tunnel;
  std::unique_ptr<WorldPass> pass;
  std::size_t element = 0;  // the world's index among the scene's elements
};

// One live override slot per scene element below `kOverrideSlots`.
struct OverrideSlot {
  float gain = 0.0f;
  std::array<float, 4> modifiers{};  // scale factor, then the offset
  float unused = 0.0f;
  float extra = 0.0f;  // handed to the world's program in word 332
  std::array<float, 3> reserved{};
};
static_assert(offsetof(OverrideSlot, modifiers) == 4 && offsetof(OverrideSlot, extra) == 24 &&
              sizeof(OverrideSlot) == 40);

inline constexpr std::size_t kOverrideSlots = 48;
inline constexpr std::uint8_t kNoOverride = 2;

// One world drawn this frame: `verts` vertices, instance index `row`.
struct WorldInstance {
  WorldKind kind = WorldKind::Tunnel;
  std::uint32_t verts = 0;
  std::uint32_t row = 0;
  friend bool operator==(const WorldInstance&, const WorldInstance&) = default;
};

struct Worlds {
  std::vector<WorldEntry> list;
  std::vector<WorldRow> rows;  // one per entry of `list`
  std::array<OverrideSlot, kOverrideSlots> overrides{};
  std::uint8_t mode = kNoOverride;
  float dim = 0.0f;  // 0: none
  std::vector<WorldInstance> instances;
};

// The first id value; each world after it takes the next 29.
inline constexpr std::uint32_t kFirstWorldId = 7;
inline constexpr std::uint32_t kWorldIdStep = 29;

// Pass `i`'s row after the live override.
WorldRow world_pass_row(const Worlds& worlds, std::size_t i);

// Appends the rows of every world shown this frame to `table` and lists its
// instances (replacing the last frame's); gives the id value after the last
// world.
std::uint32_t world_pass_rows(Worlds& worlds, const core::features::MusicFrame& music, std::vector<ElemU>& table,
                              const Palette& palette);

}  // namespace render::cine::worlds
