#pragma once
// The processor's output frame: 1080 x 1920 BGRA, rows packed.
#include <cstddef>
#include <cstdint>

namespace player::frame {

inline constexpr std::uint32_t kWidth = 1080;
inline constexpr std::uint32_t kHeight = 1920;
inline constexpr std::size_t kBgraBytes = std::size_t{kWidth} * kHeight * 4;  // 8,294,400
inline constexpr std::size_t kNv12Bytes = std::size_t{kWidth} * kHeight * 3 / 2;  // 3,110,400

// (a x s + (255 - a) x d + 127) / 255 with exact integer division.
inline std::uint8_t mix(unsigned s, unsigned d, unsigned a) {
  return static_cast<std::uint8_t>((s * a + d * (255 - a) + 127) / 255);
}

}  // namespace player::frame
