#pragma once
// The look of the captions, as the caption box's properties set it.
#include <cstdint>
#include <optional>
#include <string>

#include "stage_overlay/caption.hpp"
#include "stage_overlay/themes.hpp"

namespace caption_render {

using Rgb = stage_overlay::themes::Rgb;
// Red in the low byte, alpha in the top byte.
using Rgba = stage_overlay::caption::Rgba;

// Which caption lines show.
inline constexpr std::uint8_t kShowSpoken = 1;
inline constexpr std::uint8_t kShowTranslated = 2;

struct Style {
  std::string font;          // empty: the overlay's text face
  std::optional<Rgb> color;  // none: white
  std::uint32_t lines = 1;   // per block; 0 counts as 1, more than 3 as 3
  bool bg = true;
  Rgba bg_color = 0;
  bool shadow = false;
  std::uint8_t show = 0;  // kShowSpoken, kShowTranslated, anything else both
  friend bool operator==(const Style&, const Style&) = default;
};

}  // namespace caption_render
