#pragma once
// The band's picture on the processor: one 1024 x 256 RGBA image holding the
// line being sung in red, the next line in green and a blurred copy of both
// in blue for the glow (alpha stays 0), the sweep curve that paces the
// lighting of the sung line, and the key of what the image shows, so that it
// is drawn again only when the text changes. Used from one thread.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/detail/lyrics/font.hpp"

namespace render::lyrics {

inline constexpr std::uint32_t kImageWidth = 1024;
inline constexpr std::uint32_t kImageHeight = 256;
inline constexpr float kMaxLineWidth = 962.56f;  // 94 % of the image's width
inline constexpr float kSungSize = 104.0f;
inline constexpr float kNextSize = 34.0f;
inline constexpr float kSungRow = 107.52f;       // 42 % of the image's height
inline constexpr float kNextRow = 220.16f;       // 86 %

// The size of the sung line from its width at 104 px: 104 while it fits in
// 962.56 px, else floor(104 x 962.56 / width).
float sung_size(float width_at_104);
// The size of the next line from its width at 34 px: min(34, 34 x 962.56 / max(width, 1)).
float next_size(float width_at_34);

// How the sung line lights up: `curve` holds, for each character start
// (combining marks U+0300 to U+036F stay with their base letter), the share
// of the line's width before it, then a final 1; [x0, x1] is the line's
// extent in texture coordinates.
struct Sweep {
  std::vector<float> curve;
  float x0 = 0.0f;
  float x1 = 1.0f;
};
Sweep sweep_of(const LyricFont& font, std::string_view line, float size);
// The sweep's position in texture u at `progress` (0 at the line's start,
// 1 at its end): each character takes an equal share of the progress and is
// crossed at the pace of its width.
float sweep_position(const Sweep& sweep, float progress);

// The glow's scratch grids: A of 64 x 16 cells of 16 x 16 pixels, B of
// 32 x 8 cells each the mean of 2 x 2 cells of A; row-major.
struct GlowGrids {
  std::array<float, 64 * 16> a{};
  std::array<float, 32 * 8> b{};
};
// Writes the blue channel of a 1024 x 256 image from its red and green
// (the next line at 96/255 of the sung line's strength), through the grids.
void write_glow(std::span<std::uint8_t> image, GlowGrids& grids);

class LyricRaster {
 public:
  explicit LyricRaster(LyricFont font);

  // Draws `line` and `next` (collapsed and upper-cased) unless the image
  // already shows this key with these texts byte for byte. True when it drew.
  bool show(std::uint64_t key, std::string_view line, std::string_view next);
  // The next `show` draws whatever it is given.
  void forget() { shown_.reset(); }

  std::span<const std::uint8_t> image() const { return image_; }
  const Sweep& sweep() const { return sweep_; }
  const LyricFont& font() const { return font_; }

 private:
  struct Key {
    std::uint64_t key = 0;
    std::string line;
    std::string next;
  };
  LyricFont font_;
  std::vector<std::uint8_t> image_;
  GlowGrids grids_;
  Sweep sweep_;
  std::optional<Key> shown_;
};

}  // namespace render::lyrics
