// The key faces made of fills, captions, icons, arrows, thumbnails and signs.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "streamdeck/face.hpp"

namespace streamdeck::face {
namespace {

constexpr std::uint32_t kThumbWidth = 90;
constexpr std::size_t kThumbBytes = 57600;  // 90 x 160 x 4
// The rows left out above the square: (160 - 90) / 2 = 35, so source rows 35 to 124 are shown.
constexpr std::uint32_t kThumbSquareTop = 35;

Pixels filled(std::uint32_t n, Rgb colour) {
  Pixels face(std::size_t{n} * n * 3);
  for (std::size_t i = 0; i < face.size(); i += 3) face[i] = colour.r, face[i + 1] = colour.g, face[i + 2] = colour.b;
  return face;
}

// Does no bounds check: x and y must both be below n, which the callers here ensure through their
// loop limits or a test.
void put(Pixels& face, std::uint32_t n, std::uint32_t x, std::uint32_t y, Rgb colour) {
  std::uint8_t* p = &face[(std::size_t{y} * n + x) * 3];
  p[0] = colour.r, p[1] = colour.g, p[2] = colour.b;
}

// Every byte of rows [from, to) times `factor`, rounded to nearest.
void darken_rows(Pixels& face, std::uint32_t n, int from, int to, double factor) {
  // `from` is clamped first because it is then the lower limit for `to`. An area wholly above the
  // key, such as rows -5 to -2, becomes 0 to 0 and the loop does nothing.
  from = std::clamp(from, 0, static_cast<int>(n));
  to = std::clamp(to, from, static_cast<int>(n));
  for (std::size_t i = std::size_t(from) * n * 3; i < std::size_t(to) * n * 3; ++i)
    face[i] = static_cast<std::uint8_t>(std::lround(face[i] * factor));
}

// The caption's lines, each at `x` (or centred when `x` is negative), the
// first at `top`, then one step apart.
void caption(Pixels& face, std::uint32_t n, const NameFit& fit, int top, int x) {
  for (std::size_t i = 0; i < fit.lines.size(); ++i) {
    const int left = x >= 0 ? x : (static_cast<int>(n) - fit.width(fit.lines[i].size())) / 2;
    text(face, n, left, top + static_cast<int>(i) * fit.step(), fit.lines[i], fit.scale);
  }
}

// The caption at the bottom of a key, as icons, sources and videos have it.
int bottom_caption_top(std::uint32_t n, const NameFit& fit) { return static_cast<int>(n) - fit.block_height() - 2; }

// One channel of the icon, bilinear between four neighbours.
double mix(double a, double b, double c, double d, double fx, double fy) {
  return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
}

// Scales the square icon to box x box pixels and blends it over what the face already holds. It
// needs an edge of at least 1 and exactly edge * edge * 4 bytes, which icon() checks before
// calling.
void draw_icon(Pixels& face, std::uint32_t n, std::span<const std::uint8_t> rgba, std::uint32_t edge, int box,
               int top, int left) {
  const auto at = [&](std::uint32_t x, std::uint32_t y) { return &rgba[(std::size_t{y} * edge + x) * 4]; };
  const double last = edge - 1.0;
  for (int j = 0; j < box; ++j) {
    // Maps the centre of a target row to a source row. With edge 144 and box 72, row 0 gives 0.5 *
    // 144 / 72 - 0.5 = 0.5, halfway between source rows 0 and 1. When enlarging, the outermost
    // rows would fall outside the icon (edge 2, box 4 gives -0.25), so the clamp holds them at its
    // border.
    const double sy = std::clamp((j + 0.5) * edge / box - 0.5, 0.0, last);
    const auto y0 = static_cast<std::uint32_t>(sy), y1 = std::min(y0 + 1, edge - 1);
    for (int i = 0; i < box; ++i) {
      const int px = left + i, py = top + j;
      // A box that reaches past the key is cut off here, so the index into the face stays in
      // range.
      if (px < 0 || py < 0 || px >= static_cast<int>(n) || py >= static_cast<int>(n)) continue;
      const double sx = std::clamp((i + 0.5) * edge / box - 0.5, 0.0, last);
      const auto x0 = static_cast<std::uint32_t>(sx), x1 = std::min(x0 + 1, edge - 1);
      const double fx = sx - x0, fy = sy - y0;
      const std::uint8_t *a = at(x0, y0), *b = at(x1, y0), *c = at(x0, y1), *d = at(x1, y1);
      const double alpha = mix(a[3], b[3], c[3], d[3], fx, fy);
      // Besides saving work, this keeps the division by alpha below from dividing by zero.
      if (alpha <= 0) continue;
      const double opacity = alpha / 255;
      std::uint8_t* p = &face[(static_cast<std::size_t>(py) * n + px) * 3];
      for (int ch = 0; ch < 3; ++ch) {
        // Colour is interpolated premultiplied, so clear neighbours add no colour.
        const double colour = mix(a[ch] * a[3], b[ch] * b[3], c[ch] * c[3], d[ch] * d[3], fx, fy) / alpha;
        p[ch] = static_cast<std::uint8_t>(std::clamp(std::round(colour * opacity + p[ch] * (1 - opacity)), 0.0, 255.0));
      }
    }
  }
}

}  // namespace

Pixels label(std::string_view name, std::uint32_t n, bool dim) {
  Pixels face = filled(n, kDark);
  const NameFit fit = fit_name(name, n);
  // A caption taller than the key starts at row 0 instead of above it.
  const int top = std::max((static_cast<int>(n) - fit.step() * static_cast<int>(fit.lines.size())) / 2, 0);
  caption(face, n, fit, top, -1);
  // Dimming comes after the caption, so text and background fade together: a byte of 255 becomes
  // 89.
  if (dim)
    for (std::uint8_t& byte : face) byte = static_cast<std::uint8_t>(byte * 35 / 100);
  return face;
}

Pixels icon(std::uint32_t n, std::span<const std::uint8_t> rgba, std::uint32_t edge, std::string_view name) {
  // An icon whose size does not match its edge falls back to the plain name, so draw_icon never
  // indexes past the data.
  if (edge == 0 || rgba.size() != std::size_t{edge} * edge * 4) return label(name, n, false);
  Pixels face = filled(n, kDark);
  const NameFit fit = fit_name(name, n);
  const int free = static_cast<int>(n) - fit.block_height() - 4;
  // The icon takes at most 80 % of the height above the caption and 62 % of the key. With n = 72
  // and a caption block of 20, free is 48, the limits are 38 and 44, and the box is 38 with its
  // top at 5. The lower limit of 1 covers captions that leave no room.
  const int box = std::max(std::min(static_cast<int>(std::floor(free * 0.8)), static_cast<int>(std::floor(n * 0.62))), 1);
  const int top = free < box ? 0 : (free - box) / 2;
  draw_icon(face, n, rgba, edge, box, top, (static_cast<int>(n) - box) / 2);
  // Written after the icon, so the text stays on top where the two overlap.
  caption(face, n, fit, bottom_caption_top(n, fit), -1);
  return face;
}

Pixels arrow(std::uint32_t n, bool back) {
  Pixels face = filled(n, kDarker);
  const int size = static_cast<int>(n);
  // The stroke is a twelfth of the key, but never thinner than 2 pixels: 6 at n = 72.
  const int stroke = size / 12 < 3 ? 2 : size / 12;
  const int c = size / 2;
  for (int r = 0; r < size; ++r) {
    const int off = std::abs(r - c);
    if (off > size / 4) continue;
    for (int k = 0; k < stroke; ++k) {
      // The stroke moves right by one column for each row away from the middle, which makes a
      // chevron pointing left. At n = 72 the middle row covers columns 27 to 32 and the outermost
      // rows, 18 away, cover 45 to 50. The forward arrow is the same shape mirrored.
      const int col = c - size / 8 + off + k;
      const int x = back ? col : size - 1 - col;
      if (x >= 0 && x < size) put(face, n, x, r, kWhite);
    }
  }
  return face;
}

Pixels source(std::string_view name, std::uint32_t n, bool live, std::optional<std::span<const std::uint8_t>> thumb) {
  Pixels face = filled(n, kDarker);
  const NameFit fit = fit_name(name, n);
  // A thumbnail of any other size is ignored and the key keeps its plain background.
  if (thumb && thumb->size() == kThumbBytes) {
    // The centred square of the portrait thumbnail.
    for (std::uint32_t y = 0; y < n; ++y)
      for (std::uint32_t x = 0; x < n; ++x) {
        // Takes the nearest source pixel, rounding down. At n = 72 the last row reads 35 + 71 * 90
        // / 72 = 123; since y < n, the row never passes 124.
        const std::uint8_t* t = &(*thumb)[(std::size_t{kThumbSquareTop + y * kThumbWidth / n} * kThumbWidth +
                                           x * kThumbWidth / n) * 4];
        put(face, n, x, y, {t[0], t[1], t[2]});
      }
    // Darkened before the caption is written, so only the picture behind the text loses
    // brightness. The band starts 2 rows above the caption.
    darken_rows(face, n, static_cast<int>(n) - fit.block_height() - 4, static_cast<int>(n), 0.4);
  }
  caption(face, n, fit, bottom_caption_top(n, fit), 2);
  // The frame and the dot come last, so they cover both thumbnail and caption. At n = 72 the frame
  // is 4 pixels thick and the dot is centred at 12, 12.
  if (live) {
    const std::uint32_t t = n / 18 < 3 ? 2 : n / 18;
    for (std::uint32_t y = 0; y < n; ++y)
      for (std::uint32_t x = 0; x < n; ++x)
        if (x < t || y < t || x >= n - t || y >= n - t) put(face, n, x, y, kLiveOrange);
    const std::uint32_t h = n / 12 < 4 ? 3 : n / 12;
    disc(face, n, kLiveRed, 2.0 * h, 2.0 * h, h, 1);
  }
  return face;
}

Pixels compose(std::uint32_t n, const Video& video) {
  // A poster drawn for another key size is replaced by the plain background, because all later
  // drawing indexes the face as n x n.
  const bool has_poster = video.poster && video.poster->size() == std::size_t{n} * n * 3;
  Pixels face = has_poster ? *video.poster : filled(n, kDark);
  const NameFit fit = fit_name(video.name, n);
  const int band = static_cast<int>(n) - fit.block_height() - 4;  // the picture area's height
  const double cx = n / 2.0, cy = band / 2.0;

  if (video.busy) {
    for (std::uint8_t& byte : face) byte = static_cast<std::uint8_t>(byte * 45 / 100);
    const double dot = std::max<std::uint32_t>(n / 24, 2), ring = 0.17 * n;
    for (std::uint64_t k = 0; k < 8; ++k) {
      // The fully opaque dot moves one place clockwise each tick.
      const double angle = k * std::numbers::pi / 4;
      // Opacity falls by 0.1 for each place behind the leading dot. At tick 3, dot 3 is opaque,
      // dot 2 has 0.9 and dot 4, the furthest behind, has 0.3.
      const double fade = 0.1 * static_cast<double>((video.tick % 8 + 8 - k) % 8);
      disc(face, n, kWhite, cx + ring * std::cos(angle), cy + ring * std::sin(angle), dot, 1 - fade);
    }
    const int strip = n / 18 < 4 ? 3 : static_cast<int>(n / 18);
    darken_rows(face, n, band - strip, band, 0.45);
    const std::uint64_t phase = video.tick % 24;
    const std::uint32_t p = static_cast<std::uint32_t>(phase < 12 ? phase : 24 - phase);
    // The bar runs to the right edge and back in 24 ticks. At n = 72 it is 24 wide and starts at 4
    // * p: column 0 at tick 0, 48 at tick 12, and 24 again at tick 18.
    const std::uint32_t width = n / 3, start = p * (n - width) / 12;
    for (int y = std::max(band - strip, 0); y < band; ++y)
      for (std::uint32_t x = start; x < start + width && x < n; ++x) put(face, n, x, y, kLiveOrange);
  } else {
    disc(face, n, {0, 0, 0}, cx, cy, 0.2 * n, 0.6);
    const double g = 0.22 * n;
    for (int y = 0; y < static_cast<int>(n); ++y)
      for (std::uint32_t x = 0; x < n; ++x) {
        bool white;
        if (video.playing) {
          // The sign for a playing video is a filled square, 0.11 * n to each side of the centre:
          // 16 pixels wide at n = 72.
          white = std::abs(x + 0.5 - cx) <= 0.11 * n && std::abs(y + 0.5 - cy) <= 0.11 * n;
        } else {
          // The last term shifts the triangle slightly left of the centre. At n = 72, g is 15.84
          // and the shift about 1.9, so the triangle runs from about column 28 to its tip near 42.
          const double dx = x + 0.5 - n / 2.0 + 0.12 * g;
          // The right limit shrinks by 1.1 columns per row away from the middle, which gives the
          // slanted sides; the first test is the upright left side.
          white = dx >= -0.4 * g && dx <= 0.11 * n - 1.1 * std::abs(y + 0.5 - band / 2.0);
        }
        if (white) put(face, n, x, static_cast<std::uint32_t>(y), kWhite);
      }
  }
  // Done after the signs, so any part of them that reaches into the caption's band is darkened
  // too, and before the caption, which keeps its full brightness.
  darken_rows(face, n, band, static_cast<int>(n), 0.25);
  caption(face, n, fit, bottom_caption_top(n, fit), 2);
  return face;
}

}  // namespace streamdeck::face
