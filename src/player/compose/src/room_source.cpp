// The room-effect source: the clip's pack on the GPU path, moving the camera's place.
#include "studio_sources.hpp"

namespace player::compose {

RoomSource::RoomSource(PackOpener opener, std::shared_ptr<base::ThreadKeeper> threads)
    : fx_(std::move(opener), std::move(threads)) {}

// Taken anew each frame, so a clip without a pack leaves pack_ null and draw_gpu clears the
// effects.
std::expected<void, std::string> RoomSource::tick(Frame& frame) {
  pack_ = frame.clip_shares.pack;
  pack_ms_ = frame.clip_shares.ms;
  return {};
}

std::expected<void, std::string> RoomSource::draw_gpu(GpuLayers& target) {
  const Settled& settled = target.frame.settled;
  const vcam_core::DecodedFrame* camera = settled.camera;
  GpuLayer* base = target.base();
  // Needs a shown camera, a pack and a base layer; lacking one, it clears what an earlier frame
  // set up.
  if (!camera || !settled.camera_shown || !pack_ || !base) {
    fx_.clear(target.gpu);
  } else {
    BodyInputs body;
    body.pose = settled.pose;
    body.mask = settled.mask;
    body.camera = CameraPlace{*base->place, static_cast<float>(camera->width), static_cast<float>(camera->height),
                              settled.look->orientation()};
    // The effects start from the camera's current place and their answer replaces it, so this must
    // run after the camera source has drawn.
    base->place = fx_.frame(target.gpu, pack_, pack_ms_, *base->place, body);
  }
  return {};
}

}  // namespace player::compose
