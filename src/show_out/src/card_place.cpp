/*
 * Turns a text into a card with one or two lines and the frame rectangles for them. split chooses
 * the break, and place derives the card's height from the number of lines and then its position. A
 * normal card has a fixed top edge, while a top card is placed by its bottom edge, which rests on
 * the caption band when there is one.
 */
#include <algorithm>
#include <cctype>

#include "base/text.hpp"
#include "caption_render/layout.hpp"
#include "show_out/card/card.hpp"

namespace show_out::card {
namespace {

constexpr std::int32_t kCardX = 60;
constexpr std::int32_t kCardWidth = 840;
constexpr std::int32_t kLineInset = 24;
constexpr std::int32_t kLineHeight = 120;
constexpr std::int32_t kNormalY = 404;
constexpr std::int32_t kNoBandBottom = 1150;

// A word of one or more ASCII digits followed by a lower-case x ("3x").
bool is_count(std::string_view word) {
  if (word.size() < 2 || word.back() != 'x') return false;
  word.remove_suffix(1);
  return std::ranges::all_of(word, [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Byte offsets where the text may break: just after each ", ", else at each
// space that does not follow a count.
std::vector<std::size_t> split_points(std::string_view text) {
  std::vector<std::size_t> points;
  // The stored offset is that of the space after the comma, so the comma stays on the first line
  // and split trims the space from the second.
  for (std::size_t at = text.find(", "); at != std::string_view::npos; at = text.find(", ", at + 2))
    points.push_back(at + 1);
  if (!points.empty()) return points;
  std::size_t word_start = 0;
  for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1)) {
    // A count stays with the word it counts: "3x Rose" has no break point, while "Big Rose" has
    // one at offset 3.
    if (!is_count(text.substr(word_start, at - word_start))) points.push_back(at);
    word_start = at + 1;
  }
  return points;
}

class NoCaptionBand final : public CaptionBand {
 public:
  std::optional<Rect> text_band() const override { return std::nullopt; }
};

class CaptionsTextBand final : public CaptionBand {
 public:
  std::optional<Rect> text_band() const override { return caption_render::layout::text_band(); }
};

}  // namespace

std::vector<std::string> split(std::string_view text) {
  const std::string_view trimmed = base::trim_unicode(text);
  // The limit counts Unicode scalars, but the break below is measured in bytes, since the split
  // points are byte offsets. An empty text gives one empty line.
  if (base::scalar_count(trimmed) <= kLineChars) return {std::string(trimmed)};
  const std::vector<std::size_t> points = split_points(trimmed);
  // A long text with no break point stays on one line, and a text is split once at most, so a line
  // can exceed kLineChars.
  if (points.empty()) return {std::string(trimmed)};
  const std::size_t half = trimmed.size() / 2;
  const auto distance = [half](std::size_t point) { return point > half ? point - half : half - point; };
  // The point nearest the middle wins. For "3x Rose from Ann", if too long for one line, half is 8
  // and the points are 7 and 12, so 7 gives "3x Rose" and "from Ann".
  const std::size_t point = *std::ranges::min_element(points, {}, distance);  // the first of equals
  return {std::string(base::trim_unicode(trimmed.substr(0, point))), std::string(base::trim_unicode(trimmed.substr(point)))};
}

const CaptionBand& no_caption_band() {
  static const NoCaptionBand none;
  return none;
}

const CaptionBand& caption_band() {
  static const CaptionsTextBand captions;
  return captions;
}

Card place(std::string_view text, bool top, const CaptionBand& band) {
  std::vector<std::string> texts = split(text);
  const auto count = static_cast<std::int32_t>(texts.size());
  const std::int32_t height = kLineHeight * count + 2 * kLineInset;
  std::int32_t y = kNormalY;
  if (top) {
    const std::optional<Rect> captions = band.text_band();
    // One line makes a height of 168 and two make 288, so without a band the card starts at 982 or
    // 862 and ends at 1150 either way.
    y = (captions ? captions->y : kNoBandBottom) - height;
  }
  Card card{.lines = {}, .rect = {kCardX, y, kCardWidth, height}, .top = top};
  for (std::int32_t i = 0; i < count; ++i)
    card.lines.push_back({{kCardX + kLineInset, y + kLineInset + kLineHeight * i, kCardWidth - 2 * kLineInset, kLineHeight},
                          std::move(texts[static_cast<std::size_t>(i)])});
  return card;
}

}  // namespace show_out::card
