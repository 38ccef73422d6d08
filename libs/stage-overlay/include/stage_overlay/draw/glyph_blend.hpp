#pragma once
// Writing glyph coverage into premultiplied RGBA bytes, by our own code: the
// integer source-over of plain text and the floating-point normal and
// additive blends of glitch text.
#include <cstdint>
#include <span>

#include "stage_overlay/draw/face.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay::draw {

enum class Blend : std::uint8_t {
  // D = (v·A + 127) div 255 with A = byte(alpha); each channel becomes
  // (D·colour + old·(255 − D) + 127) div 255, alpha (old·(255 − D) + 255·D + 127) div 255.
  Integer,
  // Y = v/255·alpha; each channel round(old·(1 − Y) + Y·colour), alpha round(old·(1 − Y) + 255·Y).
  Normal,
  // o = v/255·alpha; each channel round(min(old + o·colour, 255)), alpha the
  // largest of the old alpha and the three new channels.
  Additive,
};

struct Ink {
  themes::Rgb color;
  float alpha = 1;
  Blend blend = Blend::Integer;
};

// Rows first_row .. first_row + rows of a picture `width` pixels wide.
struct PixelRows {
  std::span<std::uint8_t> bytes;  // width·rows·4
  std::uint32_t width = 0;
  std::uint32_t first_row = 0;
  std::uint32_t rows = 0;
};

// Columns a glyph may write, [left, right).
struct ColumnSpan {
  std::int64_t left = 0;
  std::int64_t right = 0;
};

// Blends one pixel (four bytes) with coverage v.
void blend_pixel(std::uint8_t* pixel, std::uint8_t v, const Ink& ink);

// Blends row j of the glyph with its pen pixel at (gx, gy): cell i lands on
// (gx + left + i, gy + top + j); cells of no coverage and pixels outside the
// rows or columns are left alone.
void stamp_glyph_row(PixelRows target, const Glyph& glyph, std::int32_t j, std::int64_t gx, std::int64_t gy,
                     ColumnSpan columns, const Ink& ink);
// Every row of the glyph so.
void stamp_glyph(PixelRows target, const Glyph& glyph, std::int64_t gx, std::int64_t gy, ColumnSpan columns,
                 const Ink& ink);

}  // namespace stage_overlay::draw
