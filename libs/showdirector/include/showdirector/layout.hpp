#pragma once
// Places on the camera frame, shared by the overlay cards and the captions.
#include <cstdint>

namespace showdirector::layout {

constexpr std::int32_t kFrameWidth = 1080;
constexpr std::int32_t kFrameHeight = 1920;

// A rectangle in whole pixels on the kFrameWidth × kFrameHeight camera frame.
struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace showdirector::layout
