#include "webcam/convert.hpp"

#include <algorithm>
#include <array>

#include <fmt/core.h>
#include <turbojpeg.h>

namespace webcam {
namespace {

// The BT.601 terms, worked out once for every byte value: luma with the
// rounding term, and each chroma's share of blue, green and red.
struct Terms {
  std::array<int, 256> luma, u_blue, u_green, v_green, v_red;
  // Clamps (sum >> 8) into a byte; sums lie within [kLowest, kHighest].
  static constexpr int kLowest = -(298 * 16 + 516 * 128 + 256);
  static constexpr int kHighest = 298 * 239 + 516 * 127 + 256;
  std::array<std::uint8_t, ((kHighest - kLowest) >> 8) + 2> clip;

  Terms() {
    for (int i = 0; i < 256; ++i) {
      luma[i] = 298 * (i - 16) + 128;
      u_blue[i] = 516 * (i - 128);
      u_green[i] = -100 * (i - 128);
      v_green[i] = -208 * (i - 128);
      v_red[i] = 409 * (i - 128);
    }
    for (std::size_t i = 0; i < clip.size(); ++i)
      clip[i] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(i) + (kLowest >> 8), 0, 255));
  }
  std::uint8_t byte(int sum) const { return clip[static_cast<std::size_t>((sum >> 8) - (kLowest >> 8))]; }
};

const Terms& terms() {
  static const Terms t;
  return t;
}

// Two neighbouring pixels that share one U, V pair.
inline void put_pair(const Terms& t, std::uint8_t* o, std::uint8_t y0, std::uint8_t y1, std::uint8_t u,
                     std::uint8_t v) {
  const int blue = t.u_blue[u], green = t.u_green[u] + t.v_green[v], red = t.v_red[v];
  const int c0 = t.luma[y0], c1 = t.luma[y1];
  o[0] = t.byte(c0 + blue), o[1] = t.byte(c0 + green), o[2] = t.byte(c0 + red), o[3] = 255;
  o[4] = t.byte(c1 + blue), o[5] = t.byte(c1 + green), o[6] = t.byte(c1 + red), o[7] = 255;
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
  const Terms& t = terms();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* s = src.data() + std::size_t{y} * stride;
    std::uint8_t* o = out.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; x += 2, s += 4, o += 8) put_pair(t, o, s[0], s[2], s[1], s[3]);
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
  const Terms& t = terms();
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* l = src.data() + std::size_t{y} * stride;
    const std::uint8_t* c = src.data() + luma + std::size_t{y / 2} * stride;
    std::uint8_t* o = out.data() + std::size_t{y} * width * 4;
    for (std::uint32_t x = 0; x < width; x += 2, l += 2, c += 2, o += 8) put_pair(t, o, l[0], l[1], c[0], c[1]);
  }
  return {};
}

MjpegDecoder::MjpegDecoder() : handle_(tjInitDecompress()) {}

MjpegDecoder::~MjpegDecoder() {
  if (handle_) tjDestroy(handle_);
}

std::expected<void, std::string> MjpegDecoder::check_header(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                                                            std::uint32_t height) {
  if (!handle_) return std::unexpected(std::string("cannot start the JPEG decoder"));
  if (jpeg.empty()) return std::unexpected(std::string("empty MJPEG frame"));
  int w = 0, h = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle_, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h, &subsampling,
                          &colorspace) != 0)
    return std::unexpected(fmt::format("bad MJPEG frame: {}", tjGetErrorStr2(handle_)));
  if (static_cast<std::uint32_t>(w) != width || static_cast<std::uint32_t>(h) != height)
    return std::unexpected(fmt::format("MJPEG frame is {}x{}, the camera was set to {}x{}", w, h, width, height));
  return {};
}

std::expected<void, std::string> MjpegDecoder::decompress(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                                                          std::uint32_t height, std::uint8_t* out) {
  // Warnings (a truncated picture still decodes) do not fail the frame.
  if (tjDecompress2(handle_, jpeg.data(), static_cast<unsigned long>(jpeg.size()), out, static_cast<int>(width), 0,
                    static_cast<int>(height), TJPF_BGRA, TJFLAG_FASTDCT) != 0 &&
      tjGetErrorCode(handle_) == TJERR_FATAL)
    return std::unexpected(fmt::format("bad MJPEG frame: {}", tjGetErrorStr2(handle_)));
  return {};
}

std::expected<void, std::string> MjpegDecoder::decode(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                                                      std::uint32_t height, std::vector<std::uint8_t>& out) {
  if (auto ok = check_header(jpeg, width, height); !ok) return ok;
  out.resize(std::size_t{width} * height * 4);
  return decompress(jpeg, width, height, out.data());
}

std::expected<void, std::string> MjpegDecoder::decode_into(std::span<const std::uint8_t> jpeg, std::uint32_t width,
                                                           std::uint32_t height, std::span<std::uint8_t> out) {
  if (const std::size_t need = std::size_t{width} * height * 4; out.size() < need)
    return std::unexpected(fmt::format("MJPEG buffer too small: {} < {}", out.size(), need));
  if (auto ok = check_header(jpeg, width, height); !ok) return ok;
  return decompress(jpeg, width, height, out.data());
}

}  // namespace webcam
