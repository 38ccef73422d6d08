/*
 * Computes a gradient for each pixel and grades it in a fixed order: contrast and brightness,
 * gamma, then saturation around the luma.
 */
#include "grade.hpp"

#include <algorithm>
#include <cmath>

namespace gpu_bench {

void grade_cpu(const Grade& g, std::uint32_t width, std::uint32_t height, std::span<std::uint8_t> out) {
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Samples at pixel centres: in a width of 4, x = 0 gives 0.125.
      float c[3] = {(static_cast<float>(x) + 0.5f) / static_cast<float>(width),
                    (static_cast<float>(y) + 0.5f) / static_cast<float>(height), 0.5f};
      for (float& v : c) {
        v = std::clamp((v - 0.5f) * g.contrast + 0.5f + g.brightness, 0.0f, 1.0f);
        // Keeps the base above zero, where a negative gamma would give infinity.
        v = std::pow(std::max(v, 1e-6f), g.gamma);
      }
      float luma = c[0] * 0.299f + c[1] * 0.587f + c[2] * 0.114f;
      std::uint8_t* pixel = &out[(std::size_t{y} * width + x) * 4];
      for (int i = 0; i < 3; ++i)
        pixel[i] = static_cast<std::uint8_t>(std::clamp(luma + (c[i] - luma) * g.saturation, 0.0f, 1.0f) * 255.0f + 0.5f);
      pixel[3] = 255;
    }
  }
}

}  // namespace gpu_bench
