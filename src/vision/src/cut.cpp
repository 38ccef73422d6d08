#include "vision/person/cut.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/numeric.hpp"
#include "base/panic.hpp"

namespace vision::person {
namespace {

bool is_person(float value) { return value >= 0.5f; }

std::size_t person_count(std::span<const float> mask) {
  return static_cast<std::size_t>(std::ranges::count_if(mask, is_person));
}

// The cleaned mask of one letterbox, into `mask`.
void pass(tinynet::nets::selfie::Selfie& net, CutScratch& scratch, const Letterbox& picture, vcam_core::FrameSize size,
          const CutInput& input, std::vector<float>& mask) {
  const std::size_t count = std::size_t{size.width} * size.height;
  if (count > scratch.probabilities.size()) base::panic("person net input larger than the scratch buffer");
  const std::span<float> probabilities = std::span(scratch.probabilities).first(count);
  net.run_sized(picture.rgb, size.width, size.height, probabilities);
  map_back_into(probabilities, size, picture.fit, input.m, input.mask, mask);
  clean_up(mask, input.mask.width, input.mask.height, scratch.clean_up);
}

}  // namespace

std::vector<float> map_back(std::span<const float> probabilities, vcam_core::FrameSize net, const Fit& fit,
                            const player::look::Orientation& m, vcam_core::FrameSize mask) {
  std::vector<float> out;
  map_back_into(probabilities, net, fit, m, mask, out);
  return out;
}

void map_back_into(std::span<const float> probabilities, vcam_core::FrameSize net, const Fit& fit,
                   const player::look::Orientation& m, vcam_core::FrameSize mask, std::vector<float>& out) {
  if (probabilities.size() < std::size_t{net.width} * net.height || net.width == 0 || net.height == 0)
    base::panic("net probabilities shorter than the net size");
  const auto p = [&](std::uint32_t x, std::uint32_t y) {
    return probabilities[std::size_t{std::min(y, net.height - 1)} * net.width + std::min(x, net.width - 1)];
  };
  out.resize(std::size_t{mask.width} * mask.height);  // every value is written below
  for (std::uint32_t i = 0; i < mask.height; ++i) {
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(mask.height) - 0.5f;
    for (std::uint32_t k = 0; k < mask.width; ++k) {
      const float s = (static_cast<float>(k) + 0.5f) / static_cast<float>(mask.width) - 0.5f;
      const float u = s * static_cast<float>(m[0]) + t * static_cast<float>(m[2]);
      const float v = s * static_cast<float>(m[1]) + t * static_cast<float>(m[3]);
      const float x = std::max((u + 0.5f) * fit.w + fit.x - 0.5f, 0.0f);
      const float y = std::max((v + 0.5f) * fit.h + fit.y - 0.5f, 0.0f);
      const float x0 = std::floor(x), y0 = std::floor(y);
      const float fx = x - x0, fy = y - y0;
      // Saturating: a fit that reaches past the net's edge samples the edge.
      const std::uint32_t c = std::min(base::saturate_cast<std::uint32_t>(x0), net.width - 1);
      const std::uint32_t r = std::min(base::saturate_cast<std::uint32_t>(y0), net.height - 1);
      out[std::size_t{i} * mask.width + k] = (1 - fy) * ((1 - fx) * p(c, r) + fx * p(c + 1, r)) +
                                             fy * ((1 - fx) * p(c, r + 1) + fx * p(c + 1, r + 1));
    }
  }
}

bool alternative_wins(std::span<const float> primary, std::span<const float> alternative) {
  // 0.8 Q > P in whole numbers, exact at the boundary.
  return 4 * person_count(alternative) > 5 * person_count(primary);
}

std::vector<float> cut(tinynet::nets::selfie::Selfie& net, CutScratch& scratch, CutInput& input) {
  std::vector<float> primary = std::move(input.mask_memory);
  pass(net, scratch, input.primary, input.net, input, primary);
  if (!input.alternative) return primary;
  pass(net, scratch, *input.alternative, kLandscapeNet, input, scratch.alternative);
  // The loser's memory stays for the next alternative.
  if (alternative_wins(primary, scratch.alternative)) std::swap(primary, scratch.alternative);
  return primary;
}

}  // namespace vision::person
