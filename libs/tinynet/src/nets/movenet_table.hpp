/*
 * Declares the shape tables that both the weight specs and the loading loops walk, which keeps the
 * two in the same layer order.
 */
#pragma once
#include <array>
#include <cstddef>

namespace tinynet::nets::movenet {

struct PwShape {
  std::size_t cin;
  std::size_t cout;  // as stored, before raising
};

struct DwShape {
  std::size_t c;
  std::size_t stride;
};

inline constexpr std::size_t kPointwise = 49;
inline constexpr std::size_t kDepthwise = 24;
extern const std::array<PwShape, kPointwise> kPwShapes;
extern const std::array<DwShape, kDepthwise> kDwShapes;

}  // namespace tinynet::nets::movenet
