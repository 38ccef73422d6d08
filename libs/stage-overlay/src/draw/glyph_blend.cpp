#include "stage_overlay/draw/glyph_blend.hpp"

#include <algorithm>
#include <cmath>

#include "stage_overlay/draw/shader.hpp"

namespace stage_overlay::draw {
namespace {

std::uint8_t rounded(float v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }

void blend_integer(std::uint8_t* px, std::uint8_t v, std::uint8_t a, themes::Rgb c) {
  const std::uint32_t d = (std::uint32_t{v} * a + 127) / 255;
  const std::uint32_t keep = 255 - d;
  px[0] = static_cast<std::uint8_t>((d * c.r + px[0] * keep + 127) / 255);
  px[1] = static_cast<std::uint8_t>((d * c.g + px[1] * keep + 127) / 255);
  px[2] = static_cast<std::uint8_t>((d * c.b + px[2] * keep + 127) / 255);
  px[3] = static_cast<std::uint8_t>((px[3] * keep + d * 255 + 127) / 255);
}

void blend_normal(std::uint8_t* px, std::uint8_t v, float alpha, themes::Rgb c) {
  const float y = v / 255.0f * alpha;
  const float keep = 1 - y;
  px[0] = rounded(px[0] * keep + y * c.r);
  px[1] = rounded(px[1] * keep + y * c.g);
  px[2] = rounded(px[2] * keep + y * c.b);
  px[3] = rounded(px[3] * keep + 255 * y);
}

void blend_additive(std::uint8_t* px, std::uint8_t v, float alpha, themes::Rgb c) {
  const float o = v / 255.0f * alpha;
  px[0] = rounded(std::min(px[0] + o * c.r, 255.0f));
  px[1] = rounded(std::min(px[1] + o * c.g, 255.0f));
  px[2] = rounded(std::min(px[2] + o * c.b, 255.0f));
  px[3] = std::max({px[3], px[0], px[1], px[2]});
}

}  // namespace

void blend_pixel(std::uint8_t* pixel, std::uint8_t v, const Ink& ink) {
  switch (ink.blend) {
    case Blend::Integer: blend_integer(pixel, v, byte(std::clamp(ink.alpha, 0.0f, 1.0f)), ink.color); break;
    case Blend::Normal: blend_normal(pixel, v, ink.alpha, ink.color); break;
    case Blend::Additive: blend_additive(pixel, v, ink.alpha, ink.color); break;
  }
}

void stamp_glyph_row(PixelRows target, const Glyph& glyph, std::int32_t j, std::int64_t gx, std::int64_t gy,
                     ColumnSpan columns, const Ink& ink) {
  if (j < 0 || j >= glyph.height || target.bytes.size() != std::size_t{target.width} * target.rows * 4) return;
  const std::int64_t row = gy + glyph.top + j;
  if (row < target.first_row || row >= std::int64_t{target.first_row} + target.rows) return;
  const std::int64_t left = std::max<std::int64_t>(columns.left, 0);
  const std::int64_t right = std::min<std::int64_t>(columns.right, target.width);
  std::uint8_t* line = target.bytes.data() + static_cast<std::size_t>(row - target.first_row) * target.width * 4;
  const std::uint8_t* cells = glyph.coverage.data() + static_cast<std::size_t>(j) * glyph.width;
  for (std::int32_t i = 0; i < glyph.width; ++i) {
    const std::int64_t column = gx + glyph.left + i;
    if (cells[i] == 0 || column < left || column >= right) continue;
    blend_pixel(line + column * 4, cells[i], ink);
  }
}

void stamp_glyph(PixelRows target, const Glyph& glyph, std::int64_t gx, std::int64_t gy, ColumnSpan columns,
                 const Ink& ink) {
  for (std::int32_t j = 0; j < glyph.height; ++j) stamp_glyph_row(target, glyph, j, gx, gy, columns, ink);
}

}  // namespace stage_overlay::draw
