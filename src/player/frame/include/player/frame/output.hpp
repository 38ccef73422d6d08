#pragma once
// The processor's output frame: 1080 x 1920 BGRA, rows packed in a frame of
// its own, padded in a surface a sink lends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "vcam_core/frame.hpp"

namespace player::frame {

inline constexpr std::size_t kBgraBytes =
    std::size_t{vcam_core::kOutputSize.width} * vcam_core::kOutputSize.height * 4;  // 8,294,400
inline constexpr std::size_t kRowBytes = std::size_t{vcam_core::kOutputSize.width} * 4;
inline constexpr std::size_t kNv12Bytes =
    std::size_t{vcam_core::kOutputSize.width} * vcam_core::kOutputSize.height * 3 / 2;  // 3,110,400

// Where an output frame is drawn: 1080 x 1920 BGRA pixels, rows `stride`
// (at least kRowBytes) bytes apart.
struct OutRows {
  std::uint8_t* data = nullptr;
  std::size_t stride = kRowBytes;

  static OutRows packed(std::span<std::uint8_t> bgra) { return {bgra.data(), kRowBytes}; }
  std::uint8_t* row(std::uint32_t y) const { return data + std::size_t{y} * stride; }
  std::span<std::uint8_t> row_span(std::uint32_t y) const { return {row(y), kRowBytes}; }
};

// (x + 127) / 255 for x up to 255 x 255, exactly, in 16-bit steps that
// vector units can run.
inline std::uint16_t div255(std::uint16_t x) {
  const std::uint16_t t = static_cast<std::uint16_t>(x + 128);
  return static_cast<std::uint16_t>((t + (t >> 8)) >> 8);
}

// (a x s + (255 - a) x d + 127) / 255 with exact integer division.
inline std::uint8_t mix(unsigned s, unsigned d, unsigned a) {
  return static_cast<std::uint8_t>(div255(static_cast<std::uint16_t>(s * a + d * (255 - a))));
}

inline std::uint32_t load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void store32(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Asks for the pixels [first, last] of a source row to be brought into the
// cache, a line at a time: a row a little further down, fetched while the
// current one is worked on.
inline void prefetch_pixels(const std::uint8_t* row, std::size_t first, std::size_t last) {
  for (std::size_t k = first; k <= last; k += 16) __builtin_prefetch(row + k * 4);
}

// Asks for an output row a little further down to be brought into the
// cache to be written, so that its stores do not wait for the memory's old
// bytes one line at a time.
inline void prefetch_for_writing(std::uint8_t* row) {
  for (std::size_t k = 0; k < kRowBytes; k += 64) __builtin_prefetch(row + k, 1, 2);
}

// How many rows ahead source rows are fetched, and output rows fetched to be written.
inline constexpr std::uint32_t kPrefetchRows = 4;

// Every pixel (0, 0, 0, 255).
inline void fill_opaque_black(std::span<std::uint8_t> bgra) {
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4) bgra[i] = 0, bgra[i + 1] = 0, bgra[i + 2] = 0, bgra[i + 3] = 255;
}

}  // namespace player::frame
