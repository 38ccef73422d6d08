#pragma once
// The processor's output frame: 1080 x 1920 BGRA, rows packed.
#include <cstddef>
#include <cstdint>
#include <span>

namespace player::frame {

inline constexpr std::uint32_t kWidth = 1080;
inline constexpr std::uint32_t kHeight = 1920;
inline constexpr std::size_t kBgraBytes = std::size_t{kWidth} * kHeight * 4;  // 8,294,400
inline constexpr std::size_t kNv12Bytes = std::size_t{kWidth} * kHeight * 3 / 2;  // 3,110,400

// (a x s + (255 - a) x d + 127) / 255 with exact integer division.
inline std::uint8_t mix(unsigned s, unsigned d, unsigned a) {
  return static_cast<std::uint8_t>((s * a + d * (255 - a) + 127) / 255);
}

// Every pixel (0, 0, 0, 255).
inline void fill_opaque_black(std::span<std::uint8_t> bgra) {
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) bgra[i] = 0, bgra[i + 1] = 0, bgra[i + 2] = 0, bgra[i + 3] = 255;
}

}  // namespace player::frame
