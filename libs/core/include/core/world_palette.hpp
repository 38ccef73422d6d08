#pragma once
// The world palette while the show runs: blocks of whole phrases, each with
// four colours from the director's colour sets or from the caller, faded
// from the previous block's colours at the block's start. The colours go to
// the world slots 64 to 67 (`is_world_slot`). The walks replay the blocks
// from bar 0 on every call and allocate nothing (a block's colour list
// apart); a bar from kTopBar on (an infinite beat included) is answered at
// once, as bar 0 is.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "core/color.hpp"
#include "core/face_worlds.hpp"

namespace core::face_worlds {

// Four colours in slot order; white is (1, 1, 1).
using WorldColors = std::array<scene::LinearRgb, 4>;

struct PaletteBlock {
  std::uint32_t start = 0;   // bar
  std::uint32_t length = 0;  // bars, a multiple of 4
  friend bool operator==(const PaletteBlock&, const PaletteBlock&) = default;
};

// Colours cued for the beats from <= beat < to.
struct PaletteCue {
  WorldColors colors{};
  float from = 0.0f;
  float to = 0.0f;
};

// The caller's palette for the block that starts at a beat, or nothing.
using PaletteProvider = std::function<std::optional<WorldColors>(float block_start_beat)>;

// The block that holds `bar`. Block lengths are drawn per block from
// floor(min / 4) to floor(max / 4) phrases (at least 1) of `bars`.
PaletteBlock block_at(const WorldPalette& palette, std::uint64_t seed, std::uint32_t bar);

// The colours at `beat`: the block's palette (for "sets" a seeded pick of
// the colour sets; otherwise the provider's, or the sets' when it has none)
// faded in from the previous block's over `fade_beats`; nothing when there
// is no palette at all.
std::optional<WorldColors> palette_at(const WorldPalette& palette, std::uint64_t seed,
                                      const PaletteProvider& provider, float beat);

// Colour k is colours[k mod n]; all white for no colours.
WorldColors fill(std::span<const scene::LinearRgb> colors);

// The colours of the first cue that covers `beat`, or nothing.
std::optional<WorldColors> cue_at(std::span<const PaletteCue> cues, float beat);

}  // namespace core::face_worlds
