/*
 * Declares the shape tables shared by the weight specs and the loading loops, so that both walk
 * the layers in one order.
 */
#pragma once
#include <array>
#include <cstddef>

namespace tinynet::nets::selfie {

struct PwShape {
  std::size_t cin;
  std::size_t cout;
};

struct DwShape {
  std::size_t k;
  std::size_t c;
  std::size_t stride;
};

inline constexpr std::size_t kPointwise = 42;
inline constexpr std::size_t kDepthwise = 11;
extern const std::array<PwShape, kPointwise> kPwShapes;  // layer n at n - 1
extern const std::array<DwShape, kDepthwise> kDwShapes;

}  // namespace tinynet::nets::selfie
