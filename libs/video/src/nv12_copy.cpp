/*
 * Turns a decoded picture into one packed NV12 buffer, by direct row copies where the samples
 * already fit and through a libswscale context otherwise. That context is kept between calls and
 * freed with the copier, so one copier must not be used by two threads at once.
 */
#include "nv12_copy.hpp"

#include <cstring>
#include <fmt/format.h>

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace video::av {
namespace {

// An unspecified range counts as video range. The YUVJ420P format means full range by itself,
// whatever `color_range` says.
bool video_range(const AVFrame& picture) {
  return picture.color_range != AVCOL_RANGE_JPEG && picture.format != AV_PIX_FMT_YUVJ420P;
}

std::string plane_too_small(int plane) { return fmt::format("pixel buffer plane {} is smaller than the frame", plane); }

}  // namespace

Nv12Copier::~Nv12Copier() { sws_freeContext(scaler_); }

std::expected<void, std::string> Nv12Copier::copy(const AVFrame& picture, std::uint32_t width, std::uint32_t height,
                                                  std::vector<std::uint8_t>& frame) {
  const auto format = static_cast<AVPixelFormat>(picture.format);
  const std::size_t w = width;
  const std::size_t h = height;
  // Rounds up: a height of 5 gives 3 chroma rows.
  const std::size_t chroma_rows = h - h / 2;
  frame.resize(w * (h + chroma_rows));
  // Checked before a plane is read, because the row copies below trust these sizes. `frame` has
  // already been resized when this fails.
  if (picture.width < 0 || static_cast<std::size_t>(picture.width) < w || picture.height < 0 ||
      static_cast<std::size_t>(picture.height) < h) {
    return std::unexpected(plane_too_small(0));
  }
  std::uint8_t* luma = frame.data();
  std::uint8_t* chroma = frame.data() + w * h;
  const bool plain = video_range(picture) && (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_NV12);
  if (plain) {
    // Source rows are stepped by `linesize`, which may include padding, and written `w` bytes
    // apart.
    for (std::size_t r = 0; r < h; ++r) std::memcpy(luma + r * w, picture.data[0] + r * picture.linesize[0], w);
    for (std::size_t r = 0; r < chroma_rows; ++r) {
      std::uint8_t* row = chroma + r * w;
      if (format == AV_PIX_FMT_NV12) {
        std::memcpy(row, picture.data[1] + r * picture.linesize[1], w);
        continue;
      }
      const std::uint8_t* cb = picture.data[1] + r * picture.linesize[1];
      const std::uint8_t* cr = picture.data[2] + r * picture.linesize[2];
      for (std::size_t x = 0; x < w / 2; ++x) {
        row[2 * x] = cb[x];
        row[2 * x + 1] = cr[x];
      }
    }
    return {};
  }
  if (!sws_isSupportedInput(format) || w == 0 || h == 0) {
    return std::unexpected(fmt::format("unexpected pixel format {:#x}", static_cast<unsigned>(picture.format)));
  }
  // Reuses the context while size and format stay the same; otherwise it frees the old one and
  // returns a new one, so the result must replace `scaler_`. Source and target sizes are equal, so
  // luma is not scaled.
  scaler_ = sws_getCachedContext(scaler_, static_cast<int>(w), static_cast<int>(h), format, static_cast<int>(w),
                                 static_cast<int>(h), AV_PIX_FMT_NV12, SWS_POINT, nullptr, nullptr, nullptr);
  if (!scaler_) {
    return std::unexpected(fmt::format("unexpected pixel format {:#x}", static_cast<unsigned>(picture.format)));
  }
  // Only the range changes between the two YUV forms, so the matrix is the
  // same on both sides.
  const int* matrix = sws_getCoefficients(SWS_CS_DEFAULT);
  // The range flags are 1 for full and 0 for video, so the output is video range. Brightness 0 and
  // 1 << 16, which is 1.0 in 16.16 fixed point, leave the picture otherwise unadjusted.
  sws_setColorspaceDetails(scaler_, matrix, video_range(picture) ? 0 : 1, matrix, 0, 0, 1 << 16, 1 << 16);
  std::uint8_t* planes[4] = {luma, chroma, nullptr, nullptr};
  const int strides[4] = {static_cast<int>(w), static_cast<int>(w), 0, 0};
  if (sws_scale(scaler_, picture.data, picture.linesize, 0, static_cast<int>(h), planes, strides) <= 0) {
    return std::unexpected(plane_too_small(0));
  }
  return {};
}

}  // namespace video::av
