#pragma once
// A 3 x 3 table of coloured glow settings: three pan zones by three level
// bands, any cell possibly empty. The lookup falls back to the nearest filled
// cell, preferring the same pan zone over a neighbouring one.
#include <array>
#include <optional>

namespace render::classic {

struct RigGlowEntry {
  std::array<float, 3> color{};
  float strength = 0.0f;  // factor on all three colour values
  float blink_hz = 0.0f;  // positive: on for the first half of each cycle; else steady
  std::array<float, 3> direction{};  // used, normalised, only when longer than 0.3
  friend bool operator==(const RigGlowEntry&, const RigGlowEntry&) = default;
};

struct RigGlow {
  // Cell k = 3 × pan zone + level band; zone 0 is pan -1, band 0 level 0.
  std::array<std::optional<RigGlowEntry>, 9> cells;

  // The entry for `pan` (-1 to 1) and `level` (0 to 1), or none when every
  // cell is empty.
  const RigGlowEntry* at(float pan, float level) const;
};

}  // namespace render::classic
