#include "vision/person/mask.hpp"

#include <algorithm>
#include <cmath>

#include "base/numeric.hpp"
#include "base/panic.hpp"

namespace vision::person {

float blend(float old_value, float new_value) {
  const float d = std::abs(new_value - old_value);
  if (d >= 0.3f) return new_value;
  if (d > 0.04f) return 0.6f * new_value + 0.4f * old_value;
  return old_value;
}

std::vector<std::uint8_t> alpha_of(std::span<const float> mask, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> alpha;
  alpha_into(mask, width, height, alpha);
  return alpha;
}

void alpha_into(std::span<const float> mask, std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t>& alpha) {
  if (mask.size() != std::size_t{width} * height) base::panic("mask length is not width x height");
  alpha.resize(mask.size());  // every value is written below
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint32_t top = y == 0 ? 0 : y - 1, bottom = std::min(y + 1, height - 1);
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t left = x == 0 ? 0 : x - 1, right = std::min(x + 1, width - 1);
      float sum = 0;
      for (std::uint32_t r = top; r <= bottom; ++r)
        for (std::uint32_t c = left; c <= right; ++c) sum += mask[std::size_t{r} * width + c];
      const auto count = static_cast<float>((bottom - top + 1) * (right - left + 1));
      alpha[std::size_t{y} * width + x] =
          static_cast<std::uint8_t>(std::clamp(base::saturate_cast<int>(std::round(sum / count * 255.0f)), 0, 255));
    }
  }
}

}  // namespace vision::person
