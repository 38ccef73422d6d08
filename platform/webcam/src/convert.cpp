/*
 * Turns YUYV and Motion-JPEG pictures into packed BGRA. YUYV is checked for size once and then
 * converted row by row. JPEG goes through two steps, check_header and then decompress, whether the
 * output is a vector or memory held by the caller. The TurboJPEG handle is the only state, and a
 * failed start of it shows up as an error from the first decode, not from the constructor.
 */
#include "webcam/convert.hpp"

#include <fmt/core.h>
#include <turbojpeg.h>

#include "base/cpu_features.hpp"
#include "vcam_core/yuv_to_bgra.hpp"
#include "yuyv_rows.hpp"

namespace webcam {

// Each step reads four bytes, Y0 U Y1 V, and writes two BGRA pixels that share U and V. An odd
// width would therefore write one pixel past the row.
void yuyv_rows::row_scalar(const std::uint8_t* __restrict src, std::uint8_t* __restrict dst, std::uint32_t width) {
  namespace bt601 = vcam_core::bt601;
  const bt601::Terms& t = bt601::terms();
  for (std::uint32_t x = 0; x < width; x += 2, src += 4, dst += 8) bt601::put_pair(t, dst, src[0], src[2], src[1], src[3]);
}

std::expected<void, std::string> yuyv_to_bgra(std::span<const std::uint8_t> src, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t stride,
                                              std::vector<std::uint8_t>& out) {
  // The last row needs only its pixels, not its padding: 4x2 with stride 10 needs 10 + 8 = 18
  // bytes. Subtracting the comparison keeps a height of 0 from wrapping around.
  const std::size_t needed = std::size_t{stride} * (height - (height > 0)) + std::size_t{width} * 2;
  if (auto ok = vcam_core::check_yuv_frame("YUYV", src.size(), width, height, std::size_t{width} * 2, stride, needed);
      !ok)
    return ok;
  out.resize(std::size_t{width} * height * 4);
  // The row routine is chosen once, on the first call, and kept for the life of the process.
  static const auto row = base::cpu_features().avx2 ? yuyv_rows::row_avx2 : yuyv_rows::row_scalar;
  for (std::uint32_t y = 0; y < height; ++y)
    row(src.data() + std::size_t{y} * stride, out.data() + std::size_t{y} * width * 4, width);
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

// Call only after check_header has passed: out must have room for width x height x 4 bytes, and
// TurboJPEG is given no length for it. The pitch of 0 means rows without padding.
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
  // Computed in size_t so that the product does not wrap at 32 bits.
  if (const std::size_t need = std::size_t{width} * height * 4; out.size() < need)
    return std::unexpected(fmt::format("MJPEG buffer too small: {} < {}", out.size(), need));
  if (auto ok = check_header(jpeg, width, height); !ok) return ok;
  return decompress(jpeg, width, height, out.data());
}

}  // namespace webcam
