/*
 * Builds the picture sources as one shared block and registers them with the Composer, which then
 * drives them frame by frame. The accessors only reach into that block, so the references they
 * give last as long as it does. A camera picture can also be composed on its own, outside the
 * Composer's frame.
 */
#include "player/compose/studio.hpp"

#include <array>

#include "studio_parts.hpp"

namespace player::compose {
Studio::Studio(Composer& composer, StudioSources setup)
    : composer_(composer), parts_(std::make_shared<Parts>(std::move(setup))) {
  Parts& p = *parts_;
  // The place in this array is the index in the Composer's list: the phones at 1 leave a lane copy
  // for the camera at 2, whose settled state the room at 3 reads.
  const std::array<Source*, 8> order{&p.scene, &p.phones,       &p.camera,  &p.room,
                                     &p.clip,  &p.scene_front, &p.overlay, &p.stinger};
  // Each listed source keeps all the parts alive: the Composer may outlive the Studio.
  for (std::size_t at = 0; at < order.size(); ++at)
    composer_.insert_source(at, std::shared_ptr<Source>(parts_, order[at]));
}
Studio::~Studio() = default;

const frame::CameraLayer& Studio::camera_layer() const { return parts_->camera.layer(); }
const CameraEffects& Studio::camera_effects() const { return parts_->camera.effects(); }
const FxGpu& Studio::room_effects() const { return parts_->room.effects(); }
const CpuStinger& Studio::cpu_stinger() const { return parts_->stinger.cpu(); }
SceneShow* Studio::scene() { return parts_->scene.scene(); }
const std::shared_ptr<OverlaySlot>& Studio::overlay() const { return parts_->overlay.slot(); }

std::expected<std::vector<std::uint8_t>, std::string> Studio::camera_alone(const vcam_core::DecodedFrame& camera) {
  vcam_core::DecodedFrame phone;  // a phone picture held only in its lane
  // The lane is read only when the frame carries no bytes of its own.
  if (camera.data.empty() && !phone_picture(camera, phone)) return std::unexpected(std::string("no camera picture"));
  std::vector<std::uint8_t> bgra, nv12;
  frame::FrameInputs in;
  in.camera = camera.data.empty() ? &phone : &camera;
  auto made = frame::compose_clip(bgra, nv12, in, parts_->camera.layer());
  if (!made) return std::unexpected(made.error());
  return bgra;
}

}  // namespace player::compose
