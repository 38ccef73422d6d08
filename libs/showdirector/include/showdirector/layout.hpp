#pragma once
// Places on the camera frame, shared by the overlay cards and the captions.
#include <cstdint>

#include "vcam_core/frame.hpp"

namespace showdirector::layout {

constexpr auto kFrameWidth = static_cast<std::int32_t>(vcam_core::kOutputSize.width);
constexpr auto kFrameHeight = static_cast<std::int32_t>(vcam_core::kOutputSize.height);

// A rectangle in whole pixels on the kFrameWidth × kFrameHeight camera frame.
struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace showdirector::layout
