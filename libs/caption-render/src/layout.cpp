/*
 * Places the words of up to two caption lines as rectangles inside a given area, without painting
 * anything. layout() picks the word lists from the view and supplies the font's width measure;
 * plan_in() splits the height into a line size for each list and gives both blocks the same
 * columns; block() then shrinks the text, drops the oldest words and positions the rest. wrap()
 * decides the line breaks both for the trial fits and for the final positions, so the two agree as
 * long as the measure is repeatable.
 */
#include "caption_render/layout.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "stage_overlay/caption.hpp"

namespace caption_render::layout {
namespace {

constexpr std::uint32_t kSpokenUnits = 75;
constexpr std::uint32_t kTranslatedUnits = 65;
constexpr std::uint32_t kGap = 6;
constexpr std::uint32_t kSmallestSpoken = 55;
constexpr std::uint32_t kSmallestTranslated = 50;
constexpr std::uint32_t kMostPad = 17;
constexpr float kTextShare = 0.8f;

using Words = std::span<const std::string_view>;

// Plain unsigned subtraction would wrap round: 3 - 5 gives 0 here, not 4294967294.
std::uint32_t minus(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }
std::uint32_t u32(std::int32_t v) { return v > 0 ? static_cast<std::uint32_t>(v) : 0; }
std::int32_t i32(std::uint64_t v) { return static_cast<std::int32_t>(std::min<std::uint64_t>(v, INT32_MAX)); }

std::uint32_t clamp_lines(std::uint32_t lines) { return lines == 0 ? 1 : std::min(lines, 3u); }

float text_size(std::uint32_t size) { return kTextShare * static_cast<float>(size); }

// The words joined by single spaces.
std::string joined(Words words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) text += ' ';
    text += words[i];
  }
  return text;
}

// Floor and ceiling of a measured width, as whole pixels (NaN and below 0 give 0).
std::uint32_t floor_px(float v) { return v > 0 ? static_cast<std::uint32_t>(std::min(std::floor(v), 1e9f)) : 0; }
// The cap at 1e9 keeps the cast in range, as converting a float too large for the integer type is
// undefined.
std::uint32_t ceil_px(float v) { return v > 0 ? static_cast<std::uint32_t>(std::min(std::ceil(v), 1e9f)) : 0; }

struct Columns {
  std::uint32_t left = 0;
  std::uint32_t usable = 0;
  std::uint32_t pad = 0;
  std::uint32_t right() const { return left + usable; }
};

struct Target {
  std::uint32_t top = 0;
  std::uint32_t size = 0;
  std::uint32_t smallest = 0;
  std::uint32_t lines = 1;
};

std::optional<Block> block(Rect place, Words words, Target target, const Columns& columns, const Measure& measure) {
  // An empty list yields no block, yet plan_in() has already reserved its height, so the other
  // line does not move.
  if (words.empty()) return std::nullopt;
  const auto fits = [&](Words some, std::uint32_t size) {
    return wrap(some, size, measure, columns.usable).size() <= target.lines;
  };
  std::uint32_t size = target.size;
  while (size > target.smallest && !fits(words, size)) --size;

  // Words go from the front until the rest fits, which keeps the newest. The last word stays even
  // when it is too wide; alone it takes one line, so the block never exceeds target.lines.
  std::size_t skip = 0;
  if (words.size() > 1) {
    skip = words.size() - 1;
    for (std::size_t s = 0; s + 1 < words.size(); ++s)
      if (fits(words.subspan(s), size)) {
        skip = s;
        break;
      }
  }
  const Words kept = words.subspan(skip);
  const std::vector<std::size_t> starts = wrap(kept, size, measure, columns.usable);
  // A shrunk block is centred in the height reserved at full size: going from 75 to 55 on two
  // lines lowers the top by 20 * 2 / 2 = 20 pixels.
  const std::uint32_t top = target.top + (target.size - size) * target.lines / 2;

  Block out{.rects = {}, .skip = skip, .box = {}, .size = size};
  std::uint32_t widest = 0;
  for (std::size_t line = 0; line < starts.size(); ++line) {
    const std::size_t start = starts[line];
    const std::size_t end = line + 1 < starts.size() ? starts[line + 1] : kept.size();
    for (std::size_t j = start; j < end; ++j) {
      // Measures the whole line before the word, trailing space included, because wrap() also
      // measures joined text and not single words.
      const std::uint32_t prefix =
          j == start ? 0 : floor_px(measure(joined(kept.subspan(start, j - start)) + ' ', text_size(size)));
      // One pixel to the left of the measured start, but never before the column: with left 77, a
      // prefix of 100 gives 176 and a prefix of 0 stays at 77.
      const std::uint32_t x = std::max(minus(columns.left + prefix, 1), columns.left);
      const std::uint32_t y = top + static_cast<std::uint32_t>(line) * size;
      const std::uint32_t w = std::min(minus(columns.right(), x), ceil_px(measure(kept[j], text_size(size))) + 2);
      out.rects.push_back({i32(x), i32(y), i32(w), i32(size)});
      widest = std::max(widest, x + w);
    }
  }
  // widest is a right edge in frame coordinates, so the left column comes off: 2 * 17 + 300 - 77 =
  // 257.
  const std::uint32_t box_w = minus(2 * columns.pad + widest, columns.left);
  const auto line_count = static_cast<std::uint32_t>(std::min<std::size_t>(starts.size(), target.lines));
  out.box = {place.x, i32(top), i32(box_w), i32(line_count * size)};
  return out;
}

// The views point into the strings of `words`, which must outlive them; a Plan keeps only
// rectangles and counts.
std::vector<std::string_view> texts(const std::vector<Shown>& words) {
  std::vector<std::string_view> out;
  out.reserve(words.size());
  for (const Shown& word : words) out.push_back(word.text);
  return out;
}

}  // namespace

std::vector<std::size_t> wrap(Words words, std::uint32_t size, const Measure& measure, std::uint32_t usable) {
  if (words.empty()) return {};
  std::vector<std::size_t> starts{0};
  for (std::size_t k = 1; k < words.size(); ++k) {
    const std::size_t start = starts.back();
    // A line exactly `usable` wide still takes the word.
    if (measure(joined(words.subspan(start, k - start + 1)), text_size(size)) > static_cast<float>(usable))
      starts.push_back(k);
  }
  return starts;
}

std::optional<Plan> plan_in(Rect place, const std::optional<std::vector<std::string_view>>& spoken,
                            const std::optional<std::vector<std::string_view>>& translated, std::uint32_t lines,
                            const Measure& measure) {
  const std::uint32_t count = clamp_lines(lines);
  const std::uint32_t units = (spoken ? kSpokenUnits : 0) + (translated ? kTranslatedUnits : 0);
  if (units == 0) return std::nullopt;
  const std::uint32_t gap = spoken && translated ? kGap : 0;
  const std::uint32_t height = u32(place.height);
  const std::uint32_t width = u32(place.width);

  // Both lists at two lines in a height of 146: (146 - 6) / (140 * 2) = 0.5, so the sizes are 37
  // and 32, 144 pixels are used and the top moves down by 1.
  const float scale =
      std::min(static_cast<float>(minus(height, gap)) / static_cast<float>(units * count), 1.0f);
  const std::uint32_t spoken_size = spoken ? floor_px(static_cast<float>(kSpokenUnits) * scale) : 0;
  const std::uint32_t translated_size = translated ? floor_px(static_cast<float>(kTranslatedUnits) * scale) : 0;
  const std::uint32_t used = (spoken_size + translated_size) * count + gap;
  const std::uint32_t top = u32(place.y) + minus(height, used) / 2;

  const std::uint32_t pad = std::min(width / 8, kMostPad);
  const Columns columns{u32(place.x) + pad, minus(width, 2 * pad), pad};
  Plan plan{.spoken = {}, .translated = {}, .place = place};
  // In a low placement the starting size is already under the usual minimum, so it becomes the
  // minimum itself: nothing shrinks further and words are cut instead.
  if (spoken)
    plan.spoken = block(place, *spoken, {top, spoken_size, std::min(spoken_size, kSmallestSpoken), count}, columns,
                        measure);
  if (translated)
    plan.translated = block(place, *translated,
                            {top + spoken_size * count + gap, translated_size,
                             std::min(translated_size, kSmallestTranslated), count},
                            columns, measure);
  return plan;
}

std::optional<Plan> layout(const CaptionView& view, Rect place, std::uint32_t lines, std::uint8_t show,
                           const Style& style) {
  std::optional<std::vector<std::string_view>> spoken, translated;
  if (show != kShowTranslated) spoken = texts(view.spoken);
  if (show != kShowSpoken) translated = texts(view.translated);
  const Measure measure = [&style](std::string_view text, float size) {
    return stage_overlay::caption::text_width_in(text, style.font, size);
  };
  return plan_in(place, spoken, translated, lines, measure);
}

}  // namespace caption_render::layout
