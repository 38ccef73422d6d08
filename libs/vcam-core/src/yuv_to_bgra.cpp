/*
 * Checks that a YUV frame's size, stride and length fit together, and turns NV12 into packed BGRA.
 * The checks come before the output is resized or a source byte is read, so a refused frame leaves
 * `out` as it was.
 */
#include "vcam_core/yuv_to_bgra.hpp"

#include <fmt/core.h>

namespace vcam_core {

std::expected<void, std::string> check_yuv_frame(const char* name, std::size_t have, std::uint32_t width,
                                                 std::uint32_t height, std::size_t row_bytes, std::uint32_t stride,
                                                 std::size_t needed) {
  if (width == 0 || height == 0 || width % 2 != 0)
    return std::unexpected(fmt::format("bad {} size {}x{}", name, width, height));
  if (stride < row_bytes)
    return std::unexpected(fmt::format("{} rows of {} bytes are shorter than {} pixels", name, stride, width));
  if (have < needed)
    return std::unexpected(fmt::format("short {} frame: {} bytes, {}x{} needs {}", name, have, width, height, needed));
  return {};
}

std::expected<void, std::string> nv12_to_bgra(std::span<const std::uint8_t> src, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t stride,
                                              std::vector<std::uint8_t>& out) {
  if (height % 2 != 0) return std::unexpected(fmt::format("bad NV12 size {}x{}", width, height));
  const std::size_t luma = std::size_t{stride} * height;
  // The last chroma row needs only its `width` bytes, not its padding: 4x4 with stride 8 needs 32
  // + 8 + 4 = 44 bytes, not 48. `(height > 0)` keeps height 0 from wrapping below zero before the
  // check refuses it.
  const std::size_t needed = luma + std::size_t{stride} * (height / 2 - (height > 0)) + width;
  if (auto ok = check_yuv_frame("NV12", src.size(), width, height, width, stride, needed); !ok) return ok;
  out.resize(std::size_t{width} * height * 4);
  const bt601::Terms& t = bt601::terms();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* l = src.data() + std::size_t{y} * stride;
    // Luma rows 0 and 1 share chroma row 0, rows 2 and 3 share row 1.
    const std::uint8_t* c = src.data() + luma + std::size_t{y / 2} * stride;
    std::uint8_t* o = out.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; x += 2, l += 2, c += 2, o += 8) bt601::put_pair(t, o, l[0], l[1], c[0], c[1]);
  }
  return {};
}

}  // namespace vcam_core
