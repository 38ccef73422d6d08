/*
 * Turns a radius into whole discs: a half-width per row, a fixed-point reciprocal of the pixel
 * count, and a weight between two neighbouring discs for a fraction.
 */
#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "lens_plan.hpp"
#include "player/blur/lens.hpp"

namespace player::blur {

std::uint32_t half_width(std::uint32_t r, std::uint32_t k) {
  const float outer = static_cast<float>(r) + 0.5f;
  return base::saturate_cast<std::uint32_t>(std::sqrt(outer * outer - static_cast<float>(k * k)));
}

std::vector<std::uint32_t> disc(std::uint32_t r) {
  std::vector<std::uint32_t> half_widths(r + 1);
  for (std::uint32_t k = 0; k <= r; ++k) half_widths[k] = half_width(r, k);
  return half_widths;
}

std::uint32_t disc_reciprocal(std::uint32_t r) {
  std::uint32_t area = 2 * half_width(r, 0) + 1;
  // Rows at +k and -k count alike, the centre row once: r = 1 gives 3 + 2 x 3 = 9 pixels,
  // reciprocal 7,282.
  for (std::uint32_t k = 1; k <= r; ++k) area += 2 * (2 * half_width(r, k) + 1);
  return base::saturate_cast<std::uint32_t>(std::round(65536.0f / static_cast<float>(area)));
}

std::optional<RadiusSplit> split_radius(float radius, std::uint32_t width, std::size_t rows) {
  if (!(radius > 0.0f) || width < 4 || rows < 4) return std::nullopt;
  radius = std::min(radius, 8.0f);
  // Mirroring at the edges must land inside the plane, so 4 rows hold the radius to 1.
  radius = std::min(radius, static_cast<float>(std::min<std::size_t>(rows, width) / 2 - 1));
  const float whole = std::floor(radius);
  RadiusSplit split{.inner = static_cast<std::uint32_t>(whole),
                    .frac = static_cast<std::uint32_t>(std::round((radius - whole) * 256.0f))};
  // A radius of 2.999 rounds to 2 + 256/256, which becomes 3 with no fraction.
  if (split.frac == 256) split.inner += 1, split.frac = 0;
  split.outer = split.frac > 0 ? split.inner + 1 : split.inner;
  if (split.outer == 0) return std::nullopt;
  return split;
}

}  // namespace player::blur
