#pragma once
// A fake clip file for the clip layer tests.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "render/detail/clip_layers.hpp"

namespace render_test {

using render::BlockFormat;
using render::ClipHeader;

inline constexpr std::array<std::uint8_t, 4> kRed{255, 0, 0, 255};
inline constexpr std::array<std::uint8_t, 4> kGreen{0, 255, 0, 255};

// A clip whose frame n is one solid colour; frames listed in `broken` fail.
class SolidClip final : public render::ClipSource {
 public:
  SolidClip(ClipHeader header, std::map<std::uint32_t, std::array<std::uint8_t, 4>> colors)
      : header_(header), colors_(std::move(colors)) {}
  const ClipHeader& header() const override { return header_; }
  // Solid BC1 blocks of the frame's colour (both end points the same RGB565 value).
  std::expected<render::ClipPixels, std::string> frame_bc(std::uint32_t index) const override {
    decoded.push_back(index);
    auto color = colors_.find(index);
    if (color == colors_.end()) return std::unexpected("broken frame");
    const auto [r, g, b, a] = color->second;
    const auto rgb565 = static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    const std::array<std::uint8_t, 8> block{static_cast<std::uint8_t>(rgb565), static_cast<std::uint8_t>(rgb565 >> 8),
                                            static_cast<std::uint8_t>(rgb565), static_cast<std::uint8_t>(rgb565 >> 8),
                                            0, 0, 0, 0};
    render::ClipPixels pixels{{}, header_.width, header_.height};
    const std::uint32_t blocks = (header_.width + 3) / 4 * ((header_.height + 3) / 4);
    for (std::uint32_t i = 0; i < blocks; ++i) pixels.bytes.insert(pixels.bytes.end(), block.begin(), block.end());
    return pixels;
  }
  std::expected<render::ClipPixels, std::string> frame_rgba(std::uint32_t index) const override {
    decoded.push_back(index);
    auto color = colors_.find(index);
    if (color == colors_.end()) return std::unexpected("broken frame");
    render::ClipPixels pixels{{}, header_.width, header_.height};
    for (std::uint32_t i = 0; i < header_.width * header_.height; ++i) {
      pixels.bytes.insert(pixels.bytes.end(), color->second.begin(), color->second.end());
    }
    return pixels;
  }
  mutable std::vector<std::uint32_t> decoded;  // frame indices asked for, in order

 private:
  ClipHeader header_;
  std::map<std::uint32_t, std::array<std::uint8_t, 4>> colors_;
};

}  // namespace render_test
