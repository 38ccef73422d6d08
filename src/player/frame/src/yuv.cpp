#include "player/frame/yuv.hpp"

#include <algorithm>

#include "vcam_core/nv12.hpp"
#include "vcam_core/yuv_to_bgra.hpp"

namespace player::frame {
namespace {

// A packed frame of width x height: its dimensions and size, with this
// module's texts.
std::expected<void, std::string> check_packed(std::span<const std::uint8_t> yuv, std::uint32_t width,
                                              std::uint32_t height, const char* short_error) {
  auto layout = vcam_core::QueueLayout::make(width, height);
  if (!layout) return std::unexpected(layout.error());
  if (yuv.size() < layout->frame_bytes) return std::unexpected(std::string(short_error));
  return {};
}

}  // namespace

std::expected<void, std::string> i420_to_bgra(std::span<const std::uint8_t> yuv, std::uint32_t width,
                                              std::uint32_t height, std::vector<std::uint8_t>& out) {
  if (auto ok = check_packed(yuv, width, height, "short I420 frame"); !ok) return ok;
  const std::size_t luma = std::size_t{width} * height;
  const std::uint8_t* u_plane = yuv.data() + luma;
  const std::uint8_t* v_plane = u_plane + luma / 4;
  out.resize(luma * 4);
  const auto& terms = vcam_core::bt601::terms();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* l = yuv.data() + std::size_t{y} * width;
    const std::size_t chroma_row = std::size_t{y / 2} * (width / 2);
    std::uint8_t* o = out.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; x += 2, l += 2, o += 8)
      vcam_core::bt601::put_pair(terms, o, l[0], l[1], u_plane[chroma_row + x / 2], v_plane[chroma_row + x / 2]);
  }
  return {};
}

std::expected<void, std::string> nv12_to_bgra(std::span<const std::uint8_t> yuv, std::uint32_t width,
                                              std::uint32_t height, std::vector<std::uint8_t>& out) {
  if (auto ok = check_packed(yuv, width, height, "short NV12 frame"); !ok) return ok;
  return vcam_core::nv12_to_bgra(yuv, width, height, width, out);
}

std::expected<void, std::string> nv12_sampled_bgra(std::span<const std::uint8_t> yuv, std::uint32_t width,
                                                   std::uint32_t height, std::uint32_t step,
                                                   std::vector<std::uint8_t>& out) {
  if (step == 0) return std::unexpected(std::string("sampling step must be at least 1"));
  if (auto ok = check_packed(yuv, width, height, "short NV12 frame"); !ok) return ok;
  const std::uint32_t w = width / step, h = height / step;
  const std::uint8_t* uv_plane = yuv.data() + std::size_t{width} * height;
  out.resize(std::size_t{w} * h * 4);
  const auto& terms = vcam_core::bt601::terms();
  std::uint8_t* o = out.data();
  for (std::uint32_t r = 0; r < h; ++r) {
    const std::uint32_t y = r * step;
    const std::uint8_t* luma = yuv.data() + std::size_t{y} * width;
    const std::uint8_t* uv = uv_plane + std::size_t{y / 2} * width;
    for (std::uint32_t c = 0; c < w; ++c, o += 4) {
      const std::uint32_t x = c * step;
      const std::uint8_t* pair = uv + (x & ~1u);
      std::uint8_t two[8];
      vcam_core::bt601::put_pair(terms, two, luma[x], luma[x], pair[0], pair[1]);
      std::copy_n(two, 4, o);
    }
  }
  return {};
}

}  // namespace player::frame
