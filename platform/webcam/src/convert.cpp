#include "webcam/convert.hpp"

#include <algorithm>

#include <fmt/core.h>
#include <turbojpeg.h>

namespace webcam {
namespace {

inline std::uint8_t clamp_byte(int v) { return static_cast<std::uint8_t>(std::clamp(v >> 8, 0, 255)); }

// Two neighbouring pixels that share one U, V pair.
inline void put_pair(std::uint8_t* o, int y0, int y1, int u_byte, int v_byte) {
  const int u = u_byte - 128, v = v_byte - 128;
  const int blue = 516 * u + 128, green = -100 * u - 208 * v + 128, red = 409 * v + 128;
  const int c0 = 298 * (y0 - 16), c1 = 298 * (y1 - 16);
  o[0] = clamp_byte(c0 + blue), o[1] = clamp_byte(c0 + green), o[2] = clamp_byte(c0 + red), o[3] = 255;
  o[4] = clamp_byte(c1 + blue), o[5] = clamp_byte(c1 + green), o[6] = clamp_byte(c1 + red), o[7] = 255;
}

std::expected<void, std::string> check(const char* name, std::size_t have, std::uint32_t width,
                                       std::uint32_t height, std::size_t row_bytes, std::uint32_t stride,
                                       std::size_t needed) {
  if (width == 0 || height == 0 || width % 2 != 0) return std::unexpected(fmt::format("bad {} size {}x{}", name, width, height));
  if (stride < row_bytes) return std::unexpected(fmt::format("{} rows of {} bytes are shorter than {} pixels", name, stride, width));
  if (have < needed) return std::unexpected(fmt::format("short {} frame: {} bytes, {}x{} needs {}", name, have, width, height, needed));
  return {};
}

}  // namespace

std::expected<void, std::string> yuyv_to_bgra(std::span<const std::uint8_t> src, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t stride,
                                              std::vector<std::uint8_t>& out) {
  const std::size_t needed = std::size_t{stride} * (height - (height > 0)) + std::size_t{width} * 2;
  if (auto ok = check("YUYV", src.size(), width, height, std::size_t{width} * 2, stride, needed); !ok) return ok;
  out.resize(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* s = src.data() + std::size_t{y} * stride;
    std::uint8_t* o = out.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; x += 2, s += 4, o += 8) put_pair(o, s[0], s[2], s[1], s[3]);
  }
  return {};
}

std::expected<void, std::string> nv12_to_bgra(std::span<const std::uint8_t> src, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t stride,
                                              std::vector<std::uint8_t>& out) {
  if (height % 2 != 0) return std::unexpected(fmt::format("bad NV12 size {}x{}", width, height));
  const std::size_t luma = std::size_t{stride} * height;
  const std::size_t needed = luma + std::size_t{stride} * (height / 2 - (height > 0)) + width;
  if (auto ok = check("NV12", src.size(), width, height, width, stride, needed); !ok) return ok;
  out.resize(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* l = src.data() + std::size_t{y} * stride;
    const std::uint8_t* c = src.data() + luma + std::size_t{y / 2} * stride;
    std::uint8_t* o = out.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; x += 2, l += 2, c += 2, o += 8) put_pair(o, l[0], l[1], c[0], c[1]);
  }
  return {};
}

MjpegDecoder::MjpegDecoder() : handle_(tjInitDecompress()) {}

MjpegDecoder::~MjpegDecoder() {
  if (handle_) tjDestroy(handle_);
}

std::expected<void, std::string> MjpegDecoder::decode(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                                                      std::uint32_t height, std::vector<std::uint8_t>& out) {
  if (!handle_) return std::unexpected(std::string("cannot start the JPEG decoder"));
  if (jpeg.empty()) return std::unexpected(std::string("empty MJPEG frame"));
  int w = 0, h = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle_, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h, &subsampling,
                          &colorspace) != 0)
    return std::unexpected(fmt::format("bad MJPEG frame: {}", tjGetErrorStr2(handle_)));
  if (static_cast<std::uint32_t>(w) != width || static_cast<std::uint32_t>(h) != height)
    return std::unexpected(fmt::format("MJPEG frame is {}x{}, the camera was set to {}x{}", w, h, width, height));
  out.resize(std::size_t{width} * height * 4);
  // Warnings (a truncated picture still decodes) do not fail the frame.
  if (tjDecompress2(handle_, jpeg.data(), static_cast<unsigned long>(jpeg.size()), out.data(), w, 0, h, TJPF_BGRA,
                    TJFLAG_FASTDCT) != 0 &&
      tjGetErrorCode(handle_) == TJERR_FATAL)
    return std::unexpected(fmt::format("bad MJPEG frame: {}", tjGetErrorStr2(handle_)));
  return {};
}

}  // namespace webcam
