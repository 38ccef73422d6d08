/*
 * Converts decoded pictures to BGRA in a buffer the caller owns. The scaler may write a little
 * past the last pixel of a row, so it writes straight into the buffer only when the rows leave
 * room for that; otherwise it fills a padded frame of the converter's own, and only the pixels are
 * copied across. Scaler and frame are kept between calls and reused, so two threads must not share
 * one converter.
 */
#include "phone_decode/bgra.hpp"

#include <climits>
#include <cstring>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace phone_decode {

BgraConverter::~BgraConverter() {
  sws_freeContext(scaler_);
  av_frame_free(&converted_);
}

bool scaler_fits(int width, std::size_t stride) {
  constexpr std::size_t kRowPixels = 16;  // twice the scaler's block
  // Rounds the width up to whole groups of 16 pixels: 1080 becomes 1088, or 4352 bytes, so tight
  // rows of 4320 bytes do not fit.
  const std::size_t padded = (static_cast<std::size_t>(width) + kRowPixels - 1) / kRowPixels * kRowPixels * 4;
  return stride >= padded && stride <= static_cast<std::size_t>(INT_MAX);
}

bool BgraConverter::scale(const AVFrame& picture, std::uint8_t* out, int stride) {
  // Hands back the same scaler while size and format stay the same, otherwise frees it and makes
  // another, so the result must replace the old pointer.
  scaler_ = sws_getCachedContext(scaler_, picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
                                 picture.width, picture.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr);
  if (!scaler_) return false;
  std::uint8_t* planes[4] = {out, nullptr, nullptr, nullptr};
  const int strides[4] = {stride, 0, 0, 0};
  return sws_scale(scaler_, picture.data, picture.linesize, 0, picture.height, planes, strides) == picture.height;
}

std::expected<void, std::string> BgraConverter::convert(const AVFrame& picture, std::uint8_t* out,
                                                        std::size_t stride) {
  if (scaler_fits(picture.width, stride)) {
    if (!scale(picture, out, static_cast<int>(stride))) return std::unexpected(std::string("picture cannot be converted"));
    return {};
  }
  // The padded frame is rebuilt only when the picture size changes.
  if (!converted_ || converted_->width != picture.width || converted_->height != picture.height) {
    av_frame_free(&converted_);
    converted_ = av_frame_alloc();
    if (!converted_) return std::unexpected(std::string("out of memory"));
    converted_->width = picture.width;
    converted_->height = picture.height;
    converted_->format = AV_PIX_FMT_BGRA;
    if (av_frame_get_buffer(converted_, static_cast<int>(av_cpu_max_align())) < 0) {
      // Leaves the pointer null, so the next call allocates again instead of finding a frame of
      // the right size without a buffer.
      av_frame_free(&converted_);
      return std::unexpected(std::string("out of memory"));
    }
  }
  if (!scale(picture, converted_->data[0], converted_->linesize[0]))
    return std::unexpected(std::string("picture cannot be converted"));
  // Copies pixel bytes only, so whatever lies in the caller's row padding stays as it was.
  const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(out + static_cast<std::size_t>(y) * stride,
                converted_->data[0] + static_cast<std::ptrdiff_t>(y) * converted_->linesize[0], row);
  return {};
}

}  // namespace phone_decode
