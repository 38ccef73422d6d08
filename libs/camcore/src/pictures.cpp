/*
 * Pixel work on 4-byte B, G, R, A pictures: fitting one size into another, filling rectangles,
 * scaling the standby card, drawing a moving test pattern and testing a colour for green. The
 * standby card is accepted only at its exact byte size, so its renderer can index the pixels
 * without checks; it paints the backdrop first and then the card inside the fitted rectangle. The
 * drawing functions write to the caller's memory and trust the sizes and stride they are given.
 */
#include "camcore/pictures.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace camcore {

// Largest even-sized rectangle that keeps the source's shape, centred. 1280x720 into 720x1280
// takes the full width; the height 405 becomes 404, and y is 438. A size of zero or less gives an
// empty rectangle.
PixelRect Letterbox::fit(long srcWidth, long srcHeight, long dstWidth, long dstHeight) {
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return {};
  long w = 0, h = 0;
  // Compares the aspect ratios by cross-multiplying, which avoids rounding. A narrower source
  // fills the height, any other the width.
  if (srcWidth * dstHeight < srcHeight * dstWidth) {
    h = dstHeight;
    w = srcWidth * dstHeight / srcHeight;
  } else {
    w = dstWidth;
    h = srcHeight * dstWidth / srcWidth;
  }
  w &= ~1L;
  h &= ~1L;
  const long x = ((dstWidth - w) / 2) & ~1L;
  const long y = ((dstHeight - h) / 2) & ~1L;
  return {x, y, w, h};
}

// The top and bottom bars span the full width and the side bars only the fitted height, so none
// overlap. For a fit at y 438 with height 404 in 720x1280, two bars of 438 rows remain and the
// empty side bars are left out. An empty fit at the origin yields one bar over the whole picture.
std::vector<PixelRect> Letterbox::bars(const PixelRect& fit, long dstWidth, long dstHeight) {
  const PixelRect candidates[] = {
      {0, 0, dstWidth, fit.y},
      {0, fit.y + fit.height, dstWidth, dstHeight - fit.y - fit.height},
      {0, fit.y, fit.x, fit.height},
      {fit.x + fit.width, fit.y, dstWidth - fit.x - fit.width, fit.height},
  };
  std::vector<PixelRect> out;
  for (const auto& r : candidates)
    if (r.width > 0 && r.height > 0) out.push_back(r);
  return out;
}

// Builds the first row pixel by pixel and copies it to the others. Nothing is clipped: the
// rectangle must lie inside the buffer.
void fill_rect(std::uint8_t* base, long bytesPerRow, const PixelRect& rect, Brand::RGB colour) {
  if (rect.width <= 0 || rect.height <= 0) return;
  const std::uint8_t pixel[4] = {colour.b, colour.g, colour.r, 255};
  std::uint8_t* first = base + rect.y * bytesPerRow + rect.x * 4;
  for (long c = 0; c < rect.width; ++c) std::memcpy(first + c * 4, pixel, 4);
  for (long r = 1; r < rect.height; ++r) std::memcpy(first + r * bytesPerRow, first, rect.width * 4);
}

std::optional<StandbyCard> StandbyCard::fromBytes(std::vector<std::uint8_t> bgra) {
  if (static_cast<long>(bgra.size()) != byteCount) return std::nullopt;
  return StandbyCard(std::move(bgra));
}

std::optional<StandbyCard> StandbyCard::fromFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // Read one byte past the expected size so that a longer file is noticed
  // without reading all of it.
  std::vector<std::uint8_t> bytes(byteCount + 1);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A short file sets eof and fail but not bad, so it gets past this test; gcount then gives the
  // true length, and fromBytes rejects it.
  if (in.bad()) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return fromBytes(std::move(bytes));
}

void StandbyCard::render(std::uint8_t* into, long dstWidth, long dstHeight, long bytesPerRow) const {
  fill_rect(into, bytesPerRow, {0, 0, dstWidth, dstHeight}, backdrop());
  const PixelRect f = Letterbox::fit(width, height, dstWidth, dstHeight);
  // The backdrop is already drawn, so a target too small for the card still ends up completely
  // filled.
  if (f.width <= 1 || f.height <= 1) return;
  const auto* src = pixels_.data();
  const long srcRow = width * 4;
  if (f.width == width && f.height == height) {
    // Pixel centres line up: the filter reduces to a copy of the card.
    for (long i = 0; i < height; ++i) {
      std::uint8_t* row = into + (f.y + i) * bytesPerRow + f.x * 4;
      std::memcpy(row, src + i * srcRow, static_cast<std::size_t>(srcRow));
      for (long j = 0; j < width; ++j) row[j * 4 + 3] = 255;
    }
    return;
  }
  // The horizontal positions are the same for every row, so they are worked out once.
  std::vector<long> x0s(f.width), x1s(f.width);
  std::vector<double> fxs(f.width);
  for (long j = 0; j < f.width; ++j) {
    // Maps pixel centres, not corners. Stretching 4 columns to 8, column 0 lands at -0.25 and is
    // clamped to 0, and column 1 lands at 0.25, a quarter of the way from source column 0 to 1.
    double sx = ((2.0 * j + 1) * width / f.width - 1) / 2;
    if (sx < 0) sx = 0;
    const long x0 = std::min(static_cast<long>(sx), width - 1);
    x0s[j] = x0;
    // At the right edge both neighbours are the last column, so nothing past the row is read.
    x1s[j] = std::min(x0 + 1, width - 1);
    fxs[j] = sx - x0;
  }
  for (long i = 0; i < f.height; ++i) {
    double sy = ((2.0 * i + 1) * height / f.height - 1) / 2;
    if (sy < 0) sy = 0;
    const long y0 = std::min(static_cast<long>(sy), height - 1);
    const long y1 = std::min(y0 + 1, height - 1);
    const double fy = sy - y0;
    std::uint8_t* row = into + (f.y + i) * bytesPerRow + f.x * 4;
    for (long j = 0; j < f.width; ++j) {
      const double fx = fxs[j];
      const auto* a = src + y0 * srcRow + x0s[j] * 4;
      const auto* b = src + y0 * srcRow + x1s[j] * 4;
      const auto* c = src + y1 * srcRow + x0s[j] * 4;
      const auto* d = src + y1 * srcRow + x1s[j] * 4;
      for (int k = 0; k < 3; ++k) {
        // Blends the two upper and the two lower neighbours by fx, then those results by fy.
        const double v = (a[k] * (1 - fx) + b[k] * fx) * (1 - fy) + (c[k] * (1 - fx) + d[k] * fx) * fy;
        row[j * 4 + k] = static_cast<std::uint8_t>(std::min(std::round(v), 255.0));
      }
      row[j * 4 + 3] = 255;
    }
  }
}

// Bars that move left as phase grows, with a white band running down over them. The picture
// depends only on the size and the phase.
void TestPattern::render(std::uint8_t* into, long width, long height, long bytesPerRow, std::uint64_t phase) {
  if (width <= 0 || height <= 0) return;
  const long barWidth = width < 8 ? 1 : width / 8;
  const auto w = static_cast<std::uint64_t>(width);
  for (long c = 0; c < width; ++c) {
    // Phase is reduced before the column is added, so the sum can't overflow even for the largest
    // phase.
    const auto k = static_cast<long>((phase % w + static_cast<std::uint64_t>(c)) % w);
    // A width that is no multiple of 8 leaves spare columns: at 1284 the bars are 160 wide and
    // column 1283 would give bar 8, so the last bar takes them.
    const auto& bar = bars[std::min(k / barWidth, 7L)];
    std::uint8_t* px = into + c * 4;
    px[0] = bar.b;
    px[1] = bar.g;
    px[2] = bar.r;
    px[3] = 255;
  }
  for (long r = 1; r < height; ++r) std::memcpy(into + r * bytesPerRow, into, width * 4);
  const long band = height < 48 ? 2 : height / 24;
  const long range = height - band >= 2 ? height - band : 1;
  // Moves 4 rows per phase and wraps. At height 720 the band is 30 rows and the range 690, so
  // phase 200 starts at 800 % 690 = 110.
  const auto start = static_cast<long>((phase % static_cast<std::uint64_t>(range)) * 4 % static_cast<std::uint64_t>(range));
  for (long r = start; r < start + band && r < height; ++r) std::memset(into + r * bytesPerRow, 255, width * 4);
}

// Green must exceed both others by more than 40: (50, 100, 50) passes, (70, 100, 50) does not.
bool GreenCheck::isGreen(int r, int g, int b) { return g > 80 && r + 40 < g && b + 40 < g; }

}  // namespace camcore
