#pragma once
// Text styles, measuring and cutting text, and the per-thread glyph cache.
// Characters are the Unicode scalar values of UTF-8 text (an invalid subpart
// counts as U+FFFD); a character the face does not map is skipped.
//
// Drawing text is a part of `Surface` (surface.hpp): `text_in`, `text` and
// `text_glitch`.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stage_overlay/draw/face.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay::draw {

// How text sits on its x: left edge, centre or right edge there.
enum class Align : std::uint8_t { Left, Center, Right };

// A text style, made by callers per use.
struct Type {
  const Face& face;
  float size = 0;  // pixels
  float alpha = 1;
  themes::Rgb color{255, 255, 255};
  bool tabular = false;  // every digit 0..9 in a cell of the widest digit's width

  // Pixels wide; 0 for an empty text.
  float width(std::string_view text) const;
  // The text when it fits `max_width`; else its longest start, cut before a
  // character, with trailing white space removed and ".." appended, that
  // fits; else the empty text.
  std::string clip(std::string_view text, float max_width) const;
};

// The eight directions of an outline drawn as copies around the text, in
// drawing order: right, left, down, up, then the diagonals.
inline constexpr std::array<std::pair<float, float>, 8> kOutlineDirections = {
    {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}}};

// Where each drawn character goes, from the text's left edge.
struct PlacedChar {
  std::size_t index = 0;  // of the character in the text
  char32_t code = 0;
  float x = 0;  // its glyph's pen position
};
struct TextLayout {
  std::vector<PlacedChar> chars;  // characters the face maps, in order
  float width = 0;
};

// Lays characters out with advances, pair kerning and tabular digits.
TextLayout lay_out(const Type& type, std::span<const char32_t> text);
// The characters of UTF-8 text.
std::vector<char32_t> characters(std::string_view text);

// The glyph of `c` at `size` with the pen at the fraction (fx, fy) of a pixel
// (each 0 to 1), rasterised at the quarter pixel below it. Cached per thread.
std::shared_ptr<const Glyph> glyph(const Face& face, float size, char32_t c, float fx, float fy);

// The cache never holds more than this many glyphs: a full cache is emptied
// whole before the next glyph goes in.
inline constexpr std::size_t kGlyphCacheLimit = 4096;
// Glyphs in the calling thread's cache.
std::size_t glyph_cache_size();

}  // namespace stage_overlay::draw
