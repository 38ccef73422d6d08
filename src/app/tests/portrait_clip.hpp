#pragma once
// The real-size portrait clip the camera tests play, and how a camera
// picture shows it.
#include <cstdint>
#include <cstdlib>

#include "camcore/client.hpp"

namespace app_test {

// 3 s of 1080 x 1920 H.264: left half R 0x30, G 0x50, B 0xC0, right half
// R 0xC0, G 0x50, B 0x30 (libs/vcam-core/tests/data/make-fixtures.sh).
inline constexpr const char* kPortraitClip = "portrait-3s.mp4";

inline bool near_bgr(const std::uint8_t* px, int b, int g, int r) {
  return std::abs(px[0] - b) <= 12 && std::abs(px[1] - g) <= 12 && std::abs(px[2] - r) <= 12;
}

// Both halves of the clip a little either side of the picture's centre
// column, which every camera format shows.
inline bool shows_the_clip(const camcore::SharedSurface& picture) {
  const std::uint8_t* row = picture.data() + picture.height() / 2 * picture.stride();
  const long aside = picture.width() / 16;
  return near_bgr(row + (picture.width() / 2 - aside) * 4, 0xC0, 0x50, 0x30) &&
         near_bgr(row + (picture.width() / 2 + aside) * 4, 0x30, 0x50, 0xC0);
}

}  // namespace app_test
