#pragma once
// Drawing a whole frame so that it covers the destination: scaled to the
// larger ratio, cut equally at both sides of the longer dimension, sampled at
// the nearest pixel.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "vcam_core/frame.hpp"

namespace player::frame {

// The source column of every destination column, and the mapping of rows.
class CoverMap {
 public:
  CoverMap(std::uint32_t src_w, std::uint32_t src_h, std::uint32_t dst_w, std::uint32_t dst_h);
  const std::vector<std::uint32_t>& columns() const { return columns_; }
  std::uint32_t row(std::uint32_t y) const;

 private:
  double scale_, oy_;
  std::uint32_t src_h_;
  std::vector<std::uint32_t> columns_;
};

// Draws a full BGRA frame over the 1080 x 1920 BGRA destination with `opacity`
// (0..255), keyed with the default green key when `key` is set. Every
// destination alpha becomes 255.
std::expected<void, std::string> draw_cover(std::span<std::uint8_t> dst, const vcam_core::DecodedFrame& frame,
                                            std::uint8_t opacity, bool key);

// Writes a full BGRA frame into an RGBA destination of any size, replacing
// every pixel; alpha from the default green key when `key` is set, else 255.
std::expected<void, std::string> key_cover_rgba(std::span<std::uint8_t> dst, std::uint32_t width,
                                                std::uint32_t height, const vcam_core::DecodedFrame& frame,
                                                bool key);

// A clip drawn as light on black: bright pixels add themselves over the frame
// with their brightness as coverage, black leaves it unchanged.
std::expected<void, std::string> draw_light_on_black(std::span<std::uint8_t> dst,
                                                     const vcam_core::DecodedFrame& frame, std::uint8_t opacity);

}  // namespace player::frame
