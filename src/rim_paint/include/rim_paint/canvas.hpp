#pragma once
// A floating-point canvas for the panel's picture: every shape is a signed
// distance (negative inside) evaluated at pixel centres, turned into a
// one-pixel anti-aliased coverage and blended over what is there, with the
// colours premultiplied by alpha.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "rim_paint/hud_layout.hpp"

namespace rim_paint {

// A colour with each channel in 0 … 1.
struct Colour {
  float red = 0, green = 0, blue = 0;
  static Colour of_bytes(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return {red / 255.0f, green / 255.0f, blue / 255.0f};
  }
};

inline constexpr Colour kWhite{1, 1, 1};

class Canvas {
 public:
  Canvas(std::uint32_t width, std::uint32_t height);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  // Red, green, blue (premultiplied) and alpha of pixel (i, j).
  const std::array<float, 4>& at(std::uint32_t i, std::uint32_t j) const { return pixels_[index(i, j)]; }

  // Blends one shape over the pixels of `visit` expanded by one pixel.
  // `sd(x, y)` is the signed distance at a sample point; `colour(x, y)` its colour.
  template <typename Distance, typename Paint>
  void draw(const Rect& visit, double alpha, Distance&& sd, Paint&& colour);

  template <typename Distance>
  void draw(const Rect& visit, double alpha, Distance&& sd, Colour colour) {
    draw(visit, alpha, std::forward<Distance>(sd), [colour](double, double) { return colour; });
  }

  // The highlight: white at alpha 0.08 inside the rounded rectangle `shape`
  // (corner radius 6 × scale), over the pixels of `clip`.
  void fill(const Rect& clip, const Rect& shape, double scale);

  // Each pixel as alpha << 24 | red << 16 | green << 8 | blue, 8-bit
  // premultiplied channels, row by row from the top.
  std::vector<std::uint32_t> bgra() const;

 private:
  std::size_t index(std::uint32_t i, std::uint32_t j) const { return std::size_t{j} * width_ + i; }

  std::uint32_t width_;
  std::uint32_t height_;
  std::vector<std::array<float, 4>> pixels_;
};

template <typename Distance, typename Paint>
void Canvas::draw(const Rect& visit, double alpha, Distance&& sd, Paint&& colour) {
  const auto first = [](double v) { return static_cast<std::int64_t>(std::max(0.0, std::floor(v - 1))); };
  const auto end = [](double v, std::uint32_t size) {
    return static_cast<std::int64_t>(std::clamp(std::ceil(v + 1), 0.0, double(size)));
  };
  const std::int64_t x0 = first(visit.x), x1 = end(visit.x + visit.w, width_);
  const std::int64_t y0 = first(visit.y), y1 = end(visit.y + visit.h, height_);
  for (std::int64_t j = y0; j < y1; ++j) {
    for (std::int64_t i = x0; i < x1; ++i) {
      const double x = i + 0.5, y = j + 0.5;
      const double coverage = std::clamp(0.5 - sd(x, y), 0.0, 1.0);
      const auto a = static_cast<float>(coverage * alpha);
      if (!(a > 0)) continue;
      const Colour c = colour(x, y);
      std::array<float, 4>& pixel = pixels_[index(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j))];
      const float keep = 1 - a;
      pixel = {c.red * a + pixel[0] * keep, c.green * a + pixel[1] * keep, c.blue * a + pixel[2] * keep,
               a + pixel[3] * keep};
    }
  }
}

}  // namespace rim_paint
