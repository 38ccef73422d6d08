// Laying text out, measuring it and cutting it to a width.
#include <cmath>

#include "base/text.hpp"
#include "stage_overlay/draw/text.hpp"

namespace stage_overlay::draw {
namespace {

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

std::vector<char32_t> characters(std::string_view text) {
  std::vector<char32_t> codes;
  for (const base::Scalar& s : base::scalars(text)) codes.push_back(s.code);
  return codes;
}

// Each placed character keeps its index in `text`, so skipped ones leave gaps in the indices.
TextLayout lay_out(const Type& type, std::span<const char32_t> text) {
  TextLayout layout;
  const Face& face = type.face;
  const float scale = face.scale(type.size);
  const float cell = face.digit() * type.size;
  float pen = 0;
  // The glyph kerning applies after; none after a tabular digit.
  std::optional<std::uint32_t> previous;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    const std::uint32_t glyph = face.glyph_index(c);
    if (glyph == 0) continue;  // adds nothing and keeps the kerning pair open
    const float advance = face.advance(glyph) * scale;
    if (type.tabular && is_digit(c)) {
      // Centres the digit in its cell: a cell of 10 and an advance of 6 shift it by 2. The pen
      // then moves a full cell, so changing digits don't shift what follows.
      layout.chars.push_back({i, c, pen + (cell - advance) / 2});
      pen += cell;
      previous.reset();
      continue;
    }
    if (previous) pen += face.kerning(*previous, glyph) * scale;
    layout.chars.push_back({i, c, pen});
    pen += advance;
    previous = glyph;
  }
  layout.width = pen;
  return layout;
}

float Type::width(std::string_view text) const { return lay_out(*this, characters(text)).width; }

// Finds the longest beginning that fits together with its two dots, by binary search over the
// number of characters kept.
std::string Type::clip(std::string_view text, float max_width) const {
  if (width(text) <= max_width) return std::string(text);
  const std::vector<base::Scalar> cuts = base::scalars(text);
  if (cuts.empty()) return {};
  auto candidate = [&](std::size_t k) {
    // Trailing space is trimmed first, so "ab " becomes "ab..".
    std::string kept(base::trim_unicode_end(text.substr(0, cuts[k].offset)));
    return kept + "..";
  };
  auto fits = [&](std::size_t k) { return width(candidate(k)) <= max_width; };
  // The whole text is known to be too wide, so at least one character goes.
  std::size_t lo = 0, hi = cuts.size() - 1;
  while (hi > lo) {
    // Rounds up so that lo = mid makes progress: with lo 2 and hi 3, rounding down would test 2
    // forever.
    const std::size_t mid = lo + (hi - lo + 1) / 2;
    if (fits(mid)) lo = mid;
    else hi = mid - 1;
  }
  // The loop may end at 0 untested, and even the bare dots can be too wide.
  return fits(lo) ? candidate(lo) : std::string();
}

}  // namespace stage_overlay::draw
