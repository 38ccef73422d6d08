// The room-effect source: the clip's pack on the GPU path.
#include "studio_sources.hpp"

namespace player::compose {

// Effect videos keep real time: a held clock advanced from their threads would move the loop's.
RoomSource::RoomSource(const CameraSource& camera, PackOpener opener) : camera_(camera), fx_(std::move(opener)) {}

std::expected<void, std::string> RoomSource::tick(const FrameTick& frame) {
  pack_ = frame.clip_shares.pack;
  pack_ms_ = frame.clip_shares.ms;
  return {};
}

std::expected<void, std::string> RoomSource::draw_gpu(GpuLayers& target) {
  const auto start = WorkClock::now();
  const vcam_core::DecodedFrame* camera = camera_.frame();
  if (!camera || !camera_.layer_shown() || !pack_) {
    fx_.clear(target.gpu);
  } else {
    const vision::pose::Poser& poser = camera_.effects().poser();
    BodyInputs body;
    body.pose = poser.on() || poser.has_worker() ? &poser.pose() : nullptr;
    body.mask = camera_.mask() ? &*camera_.mask() : nullptr;
    body.camera = CameraPlace{target.place, static_cast<float>(camera->width), static_cast<float>(camera->height),
                              camera_.layer().look().orientation()};
    target.place = fx_.frame(target.gpu, pack_, pack_ms_, target.place, body);
  }
  ms_ = ms_since(start);
  return {};
}

}  // namespace player::compose
