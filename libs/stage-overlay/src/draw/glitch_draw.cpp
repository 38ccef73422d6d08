// Drawing a glitch frame: colour split, shadow and body, row by row, blended
// in floating point straight into the bytes.
#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "base/text.hpp"
#include "pen.hpp"
#include "stage_overlay/draw/glyph_blend.hpp"
#include "stage_overlay/draw/surface.hpp"
#include "stage_overlay/glitch.hpp"

namespace stage_overlay::draw {
namespace {

// Drawn in this order, so the body ends up over the split colours and the shadow.
enum class Pass { Split, Shadow, Body };

// A flashing band tints the body this far towards split colour A.
themes::Rgb flashed(themes::Rgb c, themes::Rgb a, float m) {
  // Intensity scales the tint: at m = 1 a channel going from 200 towards 100 becomes 0.7 * 100 +
  // 0.3 * 200 = 130.
  const float k = 0.7f * m;
  auto mix = [k](std::uint8_t to, std::uint8_t from) {
    return static_cast<std::uint8_t>(std::clamp(std::round(k * to + (1 - k) * from), 0.0f, 255.0f));
  };
  return {mix(a.r, c.r), mix(a.g, c.g), mix(a.b, c.b)};
}

struct RowMotion {
  std::int64_t shift = 0;  // pixels to the right
  bool flash = false;
};

}  // namespace

void Surface::text_glitch(const Type& type, const glitch::Frame& frame, Align align, float x, float y) {
  if (frame.before || !(type.alpha > 0)) return;
  std::vector<char32_t> real;
  real.reserve(frame.glyphs.size());
  for (const glitch::Glyph& g : frame.glyphs) real.push_back(g.real);
  // Laid out from the real characters, while the shown ones are drawn, so swapping shown
  // characters does not move their neighbours.
  const TextLayout layout = lay_out(type, real);
  const float x0 = aligned_left(align, x, layout.width);
  const float b = baseline(type, y);
  const float size = type.size;
  const float m = frame.intensity;
  const float alpha = std::min(type.alpha, 1.0f);
  // A whole number of pixels: size 100 at full intensity gives 7. When it rounds to 0, the split
  // pass is skipped.
  const auto split = base::saturate_cast<std::int64_t>(std::round(0.07f * m * size));
  const auto drop = base::saturate_cast<std::int64_t>(std::round(std::max(0.045f * size, 1.0f)));
  // Falls from 1 at no intensity to 0.5 at full, so more bands can reach it as the intensity
  // grows.
  const double threshold = 1 - 0.5 * m;
  const float cap_height = type.face.cap() * size;

  auto motion = [&](const glitch::Glyph& g, std::int32_t j, std::int64_t row) {
    double shimmer = 0;
    if (g.settle > 0)
      shimmer = (glitch::hash(std::floor(j / size * 16), g.tick + g.seed) - 0.5) * 0.14 * g.settle * g.settle;
    // Nine bands per em, counted from the top of the capitals.
    const double band = std::floor((static_cast<double>(row) + cap_height - b) / size * 9);
    RowMotion out;
    if (m > 0 && glitch::hash(frame.seed * 13 + band, frame.tick) >= threshold) {
      shimmer += (glitch::hash(band, frame.tick + 7.3) - 0.5) * 0.7 * m;
      out.flash = true;
    }
    out.shift = base::saturate_cast<std::int64_t>(std::round(shimmer * size));
    return out;
  };

  with_pixels([&](std::span<std::uint8_t> bytes) {
    const PixelRows rows{bytes, width_, first_row_, height_};
    const ColumnSpan all{0, width_};
    // Each pass covers the whole text before the next begins; otherwise a glyph's shadow could
    // darken the body of the one before it.
    for (Pass pass : {Pass::Split, Pass::Shadow, Pass::Body}) {
      if (pass == Pass::Split && split < 1) continue;
      for (const PlacedChar& placed : layout.chars) {
        // `real` was filled one for one from the frame's glyphs, so a layout index is valid here
        // too.
        const glitch::Glyph& g = frame.glyphs[placed.index];
        if (!g.present || base::is_white_space(g.shown)) continue;
        const auto pen = pen_at(x0 + placed.x, b);
        if (!pen) continue;
        const auto cells = glyph(type.face, size, g.shown, pen->fx, pen->fy);
        for (std::int32_t j = 0; j < cells->height; ++j) {
          // Depends only on the glyph, the row and the frame, so all passes get the same shift.
          // The shadow asks with the row before its drop and so follows the body exactly.
          const RowMotion row = motion(g, j, pen->y + cells->top + j);
          const std::int64_t gx = pen->x + row.shift;
          switch (pass) {
            case Pass::Split:
              // The two colours are pushed apart by `split` on either side and added, so they
              // brighten where they overlap.
              stamp_glyph_row(rows, *cells, j, gx - split, pen->y, all,
                              {frame.split_a, frame.split_alpha_a * alpha, Blend::Additive});
              stamp_glyph_row(rows, *cells, j, gx + split, pen->y, all,
                              {frame.split_b, frame.split_alpha_b * alpha, Blend::Additive});
              break;
            case Pass::Shadow:
              stamp_glyph_row(rows, *cells, j, gx, pen->y + drop, all, {kBlack, 0.45f * alpha, Blend::Normal});
              break;
            case Pass::Body: {
              const themes::Rgb colour = row.flash ? flashed(g.color, frame.split_a, m) : g.color;
              stamp_glyph_row(rows, *cells, j, gx, pen->y, all, {colour, alpha, Blend::Normal});
              break;
            }
          }
        }
      }
    }
  });
}

}  // namespace stage_overlay::draw
