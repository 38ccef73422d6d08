/*
 * Turns two lyric lines into one RGBA image: the sung line and the next line go to separate
 * channels, and a soft glow computed from both goes to a third. `LyricRaster::show` runs the steps
 * in order: prepare the text, fit its size, draw it, record the sweep curve, then add the glow.
 * `sweep_position` later maps song progress through that curve to a horizontal place in the image.
 * The last shown key and texts are kept so that an unchanged picture is not rebuilt.
 */
#include "render/detail/lyrics/raster.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "base/text.hpp"
#include "render/detail/lyrics/text.hpp"

namespace render::lyrics {
namespace {

// Glow cells are 16 pixels square and the second grid halves the first, so image sides should be
// multiples of 32 for both grids to cover them. A 1024 x 256 image gives grids of 64 x 16 and 32 x
// 8.
constexpr std::uint32_t kCell = 16;
constexpr std::uint32_t kGridAWidth = kImageWidth / kCell;
constexpr std::uint32_t kGridAHeight = kImageHeight / kCell;
constexpr std::uint32_t kGridBWidth = kGridAWidth / 2;
constexpr std::uint32_t kGridBHeight = kGridAHeight / 2;
constexpr float kNextGlow = 0.3764706f;  // 96 / 255

bool is_combining_mark(char32_t code) { return code >= 0x0300 && code <= 0x036F; }

// A grid of w x h cells read bilinearly at cell coordinates (x, y), clamped
// to its cells; cell centres sit at whole coordinates.
float bilinear(std::span<const float> grid, std::uint32_t w, std::uint32_t h, float x, float y) {
  // Clamping comes before the conversion to unsigned, where a negative value would be undefined.
  // On the last column `x1` equals `x0`, so no cell outside the grid is read.
  x = std::clamp(x, 0.0f, static_cast<float>(w - 1));
  y = std::clamp(y, 0.0f, static_cast<float>(h - 1));
  const auto x0 = static_cast<std::uint32_t>(x);
  const auto y0 = static_cast<std::uint32_t>(y);
  const std::uint32_t x1 = std::min(x0 + 1, w - 1);
  const std::uint32_t y1 = std::min(y0 + 1, h - 1);
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  const float top = grid[y0 * w + x0] + (grid[y0 * w + x1] - grid[y0 * w + x0]) * fx;
  const float bottom = grid[y1 * w + x0] + (grid[y1 * w + x1] - grid[y1 * w + x0]) * fx;
  return top + (bottom - top) * fy;
}

}  // namespace

// Width grows in proportion to size, so a line too wide is scaled by the ratio and rounded down to
// a whole size. With a base size of 104, a line twice the allowed width gets 52.
float sung_size(float width_at_104) {
  return width_at_104 <= kMaxLineWidth ? kSungSize : std::floor(kSungSize * kMaxLineWidth / width_at_104);
}

// The inner maximum prevents division by zero for a line without width, and the outer minimum
// stops short lines from growing.
float next_size(float width_at_34) { return std::min(kNextSize, kNextSize * kMaxLineWidth / std::max(width_at_34, 1.0f)); }

// Records, for the start of each letter, the share of the line's width that lies before it, ending
// with 1. Combining marks add no entry, so they take no time of their own in the sweep. If "AB"
// has letters 30 and 10 wide, the curve is 0, 0.75, 1.
Sweep sweep_of(const LyricFont& font, std::string_view line, float size) {
  Sweep sweep;
  const float width = font.measure(line, size);
  const float shown = std::min(width, kMaxLineWidth);
  const float image = static_cast<float>(kImageWidth);
  sweep.x0 = (image - shown) / 2.0f / image;
  sweep.x1 = (image + shown) / 2.0f / image;
  const float total = std::max(width, 1.0f);
  for (const base::Scalar& scalar : base::scalars(line)) {
    if (is_combining_mark(scalar.code)) continue;
    sweep.curve.push_back(font.measure(line.substr(0, scalar.offset), size) / total);
  }
  // For an empty line this is the sole entry, which `sweep_position` treats as too short to
  // interpolate.
  sweep.curve.push_back(1.0f);
  return sweep;
}

// Progress is shared equally among letters, whatever their widths, and interpolated within a
// letter. With the curve 0, 0.75, 1 and progress 0.75, `t` is 1.5, so `f` is 0.75 + 0.5 x 0.25 =
// 0.875.
float sweep_position(const Sweep& sweep, float progress) {
  const std::span<const float> v = sweep.curve;
  float f = progress;
  if (v.size() > 1) {
    const float t = std::clamp(progress, 0.0f, 1.0f) * static_cast<float>(v.size() - 1);
    // At progress 1 the floor would give the last entry; the limit keeps `i + 1` inside the curve.
    const std::size_t i = std::min(base::saturate_cast<std::size_t>(std::floor(t)), v.size() - 2);
    f = v[i] + (t - static_cast<float>(i)) * (v[i + 1] - v[i]);
  }
  return sweep.x0 + (sweep.x1 - sweep.x0) * f;
}

// Reads channels 0 and 1 and writes only channel 2, so it can work in place, but both lines must
// already be drawn.
void write_glow(std::span<std::uint8_t> image, GlowGrids& grids) {
  for (std::uint32_t cy = 0; cy < kGridAHeight; ++cy) {
    for (std::uint32_t cx = 0; cx < kGridAWidth; ++cx) {
      float sum = 0.0f;
      for (std::uint32_t y = cy * kCell; y < (cy + 1) * kCell; ++y) {
        for (std::uint32_t x = cx * kCell; x < (cx + 1) * kCell; ++x) {
          const std::uint8_t* pixel = &image[(y * kImageWidth + x) * 4];
          sum += (static_cast<float>(pixel[0]) + kNextGlow * static_cast<float>(pixel[1])) / 255.0f;
        }
      }
      // Where both lines cover a cell the mean can reach about 1.38, hence the cap.
      grids.a[cy * kGridAWidth + cx] = std::min(1.0f, sum / static_cast<float>(kCell * kCell));
    }
  }
  for (std::uint32_t cy = 0; cy < kGridBHeight; ++cy) {
    for (std::uint32_t cx = 0; cx < kGridBWidth; ++cx) {
      const auto a = [&](std::uint32_t x, std::uint32_t y) { return grids.a[y * kGridAWidth + x]; };
      grids.b[cy * kGridBWidth + cx] =
          (a(2 * cx, 2 * cy) + a(2 * cx + 1, 2 * cy) + a(2 * cx, 2 * cy + 1) + a(2 * cx + 1, 2 * cy + 1)) / 4.0f;
    }
  }
  for (std::uint32_t y = 0; y < kImageHeight; ++y) {
    for (std::uint32_t x = 0; x < kImageWidth; ++x) {
      const float px = static_cast<float>(x) + 0.5f;
      const float py = static_cast<float>(y) + 0.5f;
      // The half-pixel and half-cell shifts line up pixel centres with cell centres: pixel 23
      // gives 23.5 / 16 - 0.5 = 0.97, just short of cell 1. The divisors 16 and 32 must follow
      // `kCell` if it changes.
      const float a = bilinear(grids.a, kGridAWidth, kGridAHeight, px / 16.0f - 0.5f, py / 16.0f - 0.5f);
      const float b = bilinear(grids.b, kGridBWidth, kGridBHeight, px / 32.0f - 0.5f, py / 32.0f - 0.5f);
      // The weights add up to 1.35, so strong areas saturate. With both grids at 0.5 the level is
      // 255 x 0.675 = 172.1, stored as 172.
      const float level = std::clamp(255.0f * std::min(1.0f, 0.45f * a + 0.9f * b), 0.0f, 255.0f);
      image[(y * kImageWidth + x) * 4 + 2] = static_cast<std::uint8_t>(level);
    }
  }
}

LyricRaster::LyricRaster(LyricFont font)
    : font_(std::move(font)), image_(std::size_t{kImageWidth} * kImageHeight * 4, 0) {}

bool LyricRaster::show(std::uint64_t key, std::string_view line, std::string_view next) {
  if (shown_ && shown_->key == key && shown_->line == line && shown_->next == next) return false;
  std::fill(image_.begin(), image_.end(), std::uint8_t{0});
  const Picture picture{image_, kImageWidth, kImageHeight};

  const std::string sung = display_text(line);
  const float sung_px = sung_size(font_.measure(sung, kSungSize));
  font_.draw(picture, sung, {0, sung_px, kSungRow, kMaxLineWidth});
  // Measured on the same prepared text and fitted size as the drawing, so that the curve matches
  // the letters in the image.
  sweep_ = sweep_of(font_, sung, sung_px);

  const std::string following = display_text(next);
  if (!following.empty()) {
    const float next_px = next_size(font_.measure(following, kNextSize));
    font_.draw(picture, following, {1, next_px, kNextRow, kMaxLineWidth});
  }
  write_glow(image_, grids_);
  // The raw texts are stored, not the prepared ones, because the test at the top compares raw
  // input.
  shown_ = Key{key, std::string(line), std::string(next)};
  return true;
}

}  // namespace render::lyrics
