#pragma once
// Copying a decoded picture into the NV12 frame layout: w × h luma bytes,
// then h − h/2 rows of w bytes of interleaved Cb, Cr. Planar 4:2:0 and NV12
// in video range are copied as they are; any other layout goes through
// libswscale to 8-bit NV12 in video range.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

struct SwsContext;

namespace video::av {

class Nv12Copier {
 public:
  Nv12Copier() = default;
  Nv12Copier(const Nv12Copier&) = delete;
  Nv12Copier& operator=(const Nv12Copier&) = delete;
  ~Nv12Copier();

  // Copies the top-left `width` × `height` of `picture` into `frame`,
  // resized to width × (height + height/2 + height mod 2). Errors:
  // "unexpected pixel format {:#x}", "pixel buffer plane {} is smaller than
  // the frame".
  std::expected<void, std::string> copy(const AVFrame& picture, std::uint32_t width, std::uint32_t height,
                                        std::vector<std::uint8_t>& frame);

 private:
  SwsContext* scaler_ = nullptr;
};

}  // namespace video::av
