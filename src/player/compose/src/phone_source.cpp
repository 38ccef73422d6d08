// The phone lanes' source: a camera frame held only as a lane's picture is
// composed straight from that picture on the GPU; the processor path draws
// a copy of it.
#include <fmt/format.h>

#include <cstring>

#include "base/log.hpp"
#include "camcore/surface.hpp"
#include "player/frame/card.hpp"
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

std::expected<void, std::string> PhoneSource::draw_gpu(GpuLayers& target) {
  const vcam_core::DecodedFrame* camera = target.frame.settled.camera;
  if (!target.frame.settled.camera_shown || !camera || !camera->data.empty()) return {};
  lane_ = camera->lane;
  gpu_ = &target.gpu;
  target.compose_from = [this](const gpu_compositor::Transform& place, const std::optional<GpuClip>& clip,
                               std::vector<std::uint8_t>& nv12, std::vector<std::uint8_t>* preview) {
    return compose_from_lane(place, clip, nv12, preview);
  };
  return {};
}

std::expected<void, std::string> PhoneSource::compose_from_lane(const gpu_compositor::Transform& place,
                                                                const std::optional<GpuClip>& clip,
                                                                std::vector<std::uint8_t>& nv12,
                                                                std::vector<std::uint8_t>* preview) {
  std::optional<std::expected<void, std::string>> drawn;
  if (lanes_ && lane_ < kPhoneLanes)
    lanes_->with_lane(lane_, [&](const gpu_compositor::PhoneFrame* picture) {
      if (!picture) return;
      auto composed = gpu_->compose_shared(*picture, place, clip, nv12, preview);
      if (composed) {
        drawn = std::move(composed);
      } else if (!warned_) {
        warned_ = true;
        base::log_error(fmt::format("phone texture unavailable, showing the card: {}", composed.error()));
      }
    });
  if (drawn) return *drawn;
  const auto& card = frame::standby_card();
  return gpu_->compose({card.data, card.width, card.height}, gpu_compositor::Transform{}, clip, nv12, preview);
}

}  // namespace player::compose
