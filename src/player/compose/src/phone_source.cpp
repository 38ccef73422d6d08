// The phone lanes' source: the processor path draws a copy of a camera frame
// held only as a lane's picture (on the GPU the camera's layer is that picture).
#include <cstring>

#include "camcore/surface.hpp"
#include "studio_sources.hpp"

namespace player::compose {

bool copy_lane(PhoneLanes* phones, std::uint32_t lane, vcam_core::DecodedFrame& out) {
  bool copied = false;
  if (phones && lane < kPhoneLanes)
    phones->with_lane(lane, [&](const gpu_compositor::PhoneFrame* picture) {
      if (!picture || !picture->surface || picture->width == 0 || picture->height == 0) return;
      const camcore::SharedSurface& surface = *picture->surface;
      const std::size_t row = std::size_t{picture->width} * 4;
      const auto stride = static_cast<std::size_t>(surface.stride());
      if (stride < row || surface.height() < static_cast<long>(picture->height) ||
          surface.byteSize() < stride * (picture->height - 1) + row)
        return;
      out.data.resize(row * picture->height);
      for (std::uint32_t y = 0; y < picture->height; ++y)
        std::memcpy(out.data.data() + y * row, surface.data() + y * stride, row);
      out.width = picture->width;
      out.height = picture->height;
      out.lane = lane;
      out.format = vcam_core::PixelFormat::Bgra;
      copied = true;
    });
  return copied;
}

std::expected<void, std::string> PhoneSource::tick(Frame& frame) {
  const vcam_core::DecodedFrame* camera = frame.camera;
  if (!frame.gpu && camera && camera->data.empty() && copy_lane(lanes_.get(), camera->lane, copy_))
    frame.settled.lane_copy = &copy_;
  return {};
}

}  // namespace player::compose
