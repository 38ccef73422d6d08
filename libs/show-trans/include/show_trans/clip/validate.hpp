#pragma once
// Checking one stinger source folder and packing it: its description, its
// covering stretch against its pixels, premultiplied (or, where declared
// covering, opaque) frames, scaled and coded into an in-memory pack.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "show_trans/clip/pack.hpp"

namespace show_trans::clip {

// Frames run at 60 a second.
inline constexpr std::uint32_t kFps = 60;
// A frame is fully covering when its smallest alpha is at least this.
inline constexpr std::uint8_t kCoverAlpha = 250;
// The fewest frames a declared covering stretch holds.
inline constexpr std::uint32_t kMinCoverFrames = 2;
// The first and last frames may not show more than this alpha.
inline constexpr std::uint8_t kClearAlpha = 8;
// The longest accent clip.
inline constexpr std::uint32_t kAccentMaxMs = 400;

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// The canvas scaled: each side rounded half away from zero, clamped to the
// u32 range and at least 1.
Size target_size(std::uint32_t canvas_width, std::uint32_t canvas_height, float scale);

// The stretches of set flags as "first..=last" joined by ", ", or "none".
std::string runs(const std::vector<bool>& flags);

// Checks the folder's clip against the canvas and packs it at the scaled size.
// Messages after the description is read are "{clip id}: {what}".
std::expected<Pack, std::string> validate_and_pack_scaled(const std::filesystem::path& folder,
                                                          std::uint32_t canvas_width, std::uint32_t canvas_height,
                                                          float scale);

}  // namespace show_trans::clip
