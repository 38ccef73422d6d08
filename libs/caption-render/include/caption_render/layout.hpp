#pragma once
// Caption layout on the 1080 x 1920 output frame: the words of the spoken and
// the translated line, each wrapped into a block of at most three lines in
// the placement, shrunk and then cut from the oldest words to fit; and the
// free band between the frame's fixed obstacles that overlay cards use for
// their text. Arithmetic on sizes stops at 0 where it would go below.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "caption_render/style.hpp"
#include "caption_render/view.hpp"
#include "showdirector/layout.hpp"

namespace caption_render::layout {

using showdirector::layout::Rect;

// The width in pixels of a text at a pixel size.
using Measure = std::function<float(std::string_view text, float size)>;

struct Block {
  std::vector<Rect> rects;  // one per laid-out word, in order
  std::size_t skip = 0;     // leading words of the line left out
  Rect box;                 // around the block
  std::uint32_t size = 0;   // line height in pixels
  friend bool operator==(const Block&, const Block&) = default;
};

struct Plan {
  std::optional<Block> spoken;
  std::optional<Block> translated;
  Rect place;
  friend bool operator==(const Plan&, const Plan&) = default;
};

// The indices of the words that start a line at line height `size` (text at
// 0.8 of it): a word starts a new line when the line would grow wider than
// `usable` with it. A word wider than the line stays alone on its line.
std::vector<std::size_t> wrap(std::span<const std::string_view> words, std::uint32_t size, const Measure& measure,
                              std::uint32_t usable);

// Both blocks in `place`; an absent list (nullopt) takes no room, an empty
// one still does. None without either list.
std::optional<Plan> plan_in(Rect place, const std::optional<std::vector<std::string_view>>& spoken,
                            const std::optional<std::vector<std::string_view>>& translated, std::uint32_t lines,
                            const Measure& measure);

// The view's words laid out, measured in the style's font; `show` leaves out
// the spoken (kShowTranslated) or the translated line (kShowSpoken).
std::optional<Plan> layout(const CaptionView& view, Rect place, std::uint32_t lines, std::uint8_t show,
                           const Style& style);

// The fixed obstacles of the output frame, in order.
std::span<const Rect> obstacles();

// The largest free vertical band in the text columns 60 to 900 between rows
// 260 and 1150 among `obstacles` (a later gap as large wins); none when the
// range is covered.
std::optional<Rect> text_band(std::span<const Rect> obstacles);
// The band among the fixed obstacles: x 60, y 1000, w 840, h 150.
std::optional<Rect> text_band();

}  // namespace caption_render::layout
