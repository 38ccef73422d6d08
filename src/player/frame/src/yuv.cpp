#include "player/frame/yuv.hpp"

#include <algorithm>

#include "vcam_core/nv12.hpp"

namespace player::frame {
namespace {

inline std::uint8_t clamp_byte(int v) { return static_cast<std::uint8_t>(std::clamp(v >> 8, 0, 255)); }

// `chroma` gives the U and V bytes of pixel (x, y).
template <typename Chroma>
std::expected<void, std::string> convert(std::span<const std::uint8_t> yuv, std::uint32_t width,
                                         std::uint32_t height, std::vector<std::uint8_t>& out, const char* short_error,
                                         Chroma chroma) {
  auto layout = vcam_core::QueueLayout::make(width, height);
  if (!layout) return std::unexpected(layout.error());
  if (yuv.size() < layout->frame_bytes) return std::unexpected(std::string(short_error));
  out.assign(std::size_t{width} * height * 4, 255);
  const std::uint8_t* luma = yuv.data();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* yrow = luma + std::size_t{y} * width;
    std::uint8_t* o = out.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; ++x, o += 4) {
      const auto [u_byte, v_byte] = chroma(x, y);
      const int c = 298 * (yrow[x] - 16), u = u_byte - 128, v = v_byte - 128;
      o[0] = clamp_byte(c + 516 * u + 128);
      o[1] = clamp_byte(c - 100 * u - 208 * v + 128);
      o[2] = clamp_byte(c + 409 * v + 128);
    }
  }
  return {};
}

}  // namespace

std::expected<void, std::string> i420_to_bgra(std::span<const std::uint8_t> yuv, std::uint32_t width,
                                              std::uint32_t height, std::vector<std::uint8_t>& out) {
  const std::size_t luma = std::size_t{width} * height;
  const std::size_t quarter = luma / 4;
  return convert(yuv, width, height, out, "short I420 frame", [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t at = std::size_t{y / 2} * (width / 2) + x / 2;
    return std::pair{yuv[luma + at], yuv[luma + quarter + at]};
  });
}

std::expected<void, std::string> nv12_to_bgra(std::span<const std::uint8_t> yuv, std::uint32_t width,
                                              std::uint32_t height, std::vector<std::uint8_t>& out) {
  const std::size_t luma = std::size_t{width} * height;
  return convert(yuv, width, height, out, "short NV12 frame", [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t at = luma + std::size_t{y / 2} * width + (x & ~1u);
    return std::pair{yuv[at], yuv[at + 1]};
  });
}

}  // namespace player::frame
