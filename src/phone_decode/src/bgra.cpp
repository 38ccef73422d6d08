#include "phone_decode/bgra.hpp"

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

std::expected<void, std::string> BgraConverter::convert(const AVFrame& picture, std::uint8_t* out,
                                                        std::size_t stride) {
  if (!converted_ || converted_->width != picture.width || converted_->height != picture.height) {
    av_frame_free(&converted_);
    converted_ = av_frame_alloc();
    if (!converted_) return std::unexpected(std::string("out of memory"));
    converted_->width = picture.width;
    converted_->height = picture.height;
    converted_->format = AV_PIX_FMT_BGRA;
    if (av_frame_get_buffer(converted_, static_cast<int>(av_cpu_max_align())) < 0) {
      av_frame_free(&converted_);
      return std::unexpected(std::string("out of memory"));
    }
  }
  scaler_ = sws_getCachedContext(scaler_, picture.width, picture.height, static_cast<AVPixelFormat>(picture.format),
                                 picture.width, picture.height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr);
  if (!scaler_) return std::unexpected(std::string("picture cannot be converted"));
  if (sws_scale(scaler_, picture.data, picture.linesize, 0, picture.height, converted_->data, converted_->linesize) !=
      picture.height)
    return std::unexpected(std::string("picture has no pixels"));
  const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(out + static_cast<std::size_t>(y) * stride,
                converted_->data[0] + static_cast<std::ptrdiff_t>(y) * converted_->linesize[0], row);
  return {};
}

}  // namespace phone_decode
