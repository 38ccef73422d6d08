// The mask clean-up: regions of equal class found with an explicit stack (a
// mask of 36,864 pixels would overflow a recursive fill's stack).
#include <cstdint>
#include <vector>

#include "base/panic.hpp"
#include "vision/person/cut.hpp"

namespace vision::person {
namespace {

using Region = CleanUpScratch::Region;

// The regions of the mask into the scratch's labels.
void label(std::span<const float> mask, std::uint32_t width, std::uint32_t height, CleanUpScratch& labels) {
  constexpr auto kUnlabelled = UINT32_MAX;
  labels.of_pixel.assign(mask.size(), kUnlabelled);
  labels.regions.clear();
  std::vector<std::size_t>& stack = labels.stack;
  stack.clear();
  for (std::size_t start = 0; start < mask.size(); ++start) {
    if (labels.of_pixel[start] != kUnlabelled) continue;
    const auto index = static_cast<std::uint32_t>(labels.regions.size());
    Region region{0, mask[start] >= 0.5f, false};
    labels.of_pixel[start] = index;
    stack.push_back(start);
    while (!stack.empty()) {
      const std::size_t at = stack.back();
      stack.pop_back();
      ++region.pixels;
      const std::size_t x = at % width, y = at / width;
      if (x == 0 || y == 0 || x + 1 == width || y + 1 == height) region.touches_border = true;
      const auto visit = [&](std::size_t next) {
        if (labels.of_pixel[next] == kUnlabelled && (mask[next] >= 0.5f) == region.person) {
          labels.of_pixel[next] = index;
          stack.push_back(next);
        }
      };
      if (x > 0) visit(at - 1);
      if (x + 1 < width) visit(at + 1);
      if (y > 0) visit(at - width);
      if (y + 1 < height) visit(at + width);
    }
    labels.regions.push_back(region);
  }
}

}  // namespace

void clean_up(std::span<float> mask, std::uint32_t width, std::uint32_t height) {
  CleanUpScratch scratch;
  clean_up(mask, width, height, scratch);
}

void clean_up(std::span<float> mask, std::uint32_t width, std::uint32_t height, CleanUpScratch& labels) {
  if (mask.size() != std::size_t{width} * height) base::panic("mask length is not width x height");
  label(mask, width, height, labels);
  std::size_t largest = 0;
  for (const Region& region : labels.regions)
    if (region.person) largest = std::max(largest, region.pixels);
  const auto hole_limit = static_cast<std::size_t>(0.002 * width * height);
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const Region& region = labels.regions[labels.of_pixel[i]];
    if (region.person && static_cast<double>(region.pixels) < 0.05 * static_cast<double>(largest))
      mask[i] = 0;
    else if (!region.person && region.pixels <= hole_limit && !region.touches_border)
      mask[i] = 1;
  }
}

}  // namespace vision::person
