#pragma once
// The palette rotation: which colour set the stage shows at a beat and how
// far it has faded from the one before.
#include <cstdint>
#include <optional>

#include "core/fx_channels.hpp"

namespace core::fx_channels {

struct PaletteBlend {
  std::uint64_t from = 0;  // set positions
  std::uint64_t to = 0;
  float blend = 1.0f;  // 0..1, 1 fully `to`
  friend bool operator==(const PaletteBlend&, const PaletteBlend&) = default;
};

// Segments of the `bars` lengths, each choosing another set than the last
// (prism sets twice as likely), cross-faded over `fade_beats` (0..4) from
// the segment start. Nothing when not `enabled`, without sets or lengths,
// or for a negative beat; a beat whose bar is at or beyond `kTopBar` is
// answered as beat 0.
std::optional<PaletteBlend> palette_at(const Palettes& palettes, std::uint64_t seed, float beat);

// How much of the blended palette is a prism set (listed in `prism`).
float prism_share(const Palettes& palettes, const PaletteBlend& blend);

}  // namespace core::fx_channels
