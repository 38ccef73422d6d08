// Plain text on a surface: integer blending straight into the bytes.
#include <algorithm>
#include <array>
#include <cmath>

#include "base/numeric.hpp"
#include "pen.hpp"
#include "stage_overlay/draw/glyph_blend.hpp"
#include "stage_overlay/draw/surface.hpp"

namespace stage_overlay::draw {
namespace {

}  // namespace

// Returns the full laid-out width even where nothing is drawn; `columns` limits which pixels are
// written, not where characters go.
float Surface::text_in(const Type& type, std::string_view text, Align align, std::optional<ColumnRange> columns,
                       float x, float y) {
  const TextLayout layout = lay_out(type, characters(text));
  const Ink ink{type.color, type.alpha, Blend::Integer};
  // Leaves before with_pixels, so invisible text costs no flush.
  if (byte(std::clamp(type.alpha, 0.0f, 1.0f)) == 0) return layout.width;
  ColumnSpan writable{0, width_};
  if (columns) {
    // Rounds inwards, so only columns wholly inside the range are written: 10.2 to 20.8 allows 11
    // up to but not including 20.
    writable.left = std::max<std::int64_t>(base::saturate_cast<std::int64_t>(std::ceil(columns->left)), 0);
    writable.right = std::min<std::int64_t>(base::saturate_cast<std::int64_t>(std::floor(columns->right)), width_);
  }
  const float x0 = aligned_left(align, x, layout.width);
  const float b = baseline(type, y);
  // One call wraps the whole text, so the target is flushed once and not per glyph.
  with_pixels([&](std::span<std::uint8_t> bytes) {
    const PixelRows rows{bytes, width_, first_row_, height_};
    for (const PlacedChar& placed : layout.chars) {
      const auto pen = pen_at(x0 + placed.x, b);
      if (!pen) continue;
      // The fraction selects the glyph's quarter-pixel variant; the whole part places it below.
      const auto g = glyph(type.face, type.size, placed.code, pen->fx, pen->fy);
      stamp_glyph(rows, *g, pen->x, pen->y, writable, ink);
    }
  });
  return layout.width;
}

// Outline copies or the shadow go first so the text covers them. Their offset is at least one
// pixel: a shadow at size 20 moves 1, not 0.9, and at size 40 it moves 1.8.
float Surface::text(const Type& type, std::string_view text, Align align, float x, float y) {
  const float o = theme_->outline;
  if (o > 0) {
    const float ow = std::max(o * type.size, 1.0f);
    const Type outline{type.face, type.size, type.alpha, theme_->outline_color, type.tabular};
    for (const auto& [dx, dy] : kOutlineDirections) text_in(outline, text, align, std::nullopt, x + dx * ow, y + dy * ow);
  } else {
    const Type shadow{type.face, type.size, 0.45f * type.alpha, kBlack, type.tabular};
    text_in(shadow, text, align, std::nullopt, x, y + std::max(0.045f * type.size, 1.0f));
  }
  return text_in(type, text, align, std::nullopt, x, y);
}

}  // namespace stage_overlay::draw
