#include "player/compose/studio.hpp"

#include <array>

#include "studio_parts.hpp"

namespace player::compose {
Studio::Studio(Composer& composer, StudioSources setup)
    : composer_(composer), parts_(std::make_shared<Parts>(std::move(setup))) {
  Parts& p = *parts_;
  const std::array<Source*, 7> order{&p.scene, &p.camera, &p.room, &p.clip, &p.phones, &p.overlay, &p.stinger};
  // Each listed source keeps all the parts alive, as they refer to each other.
  for (std::size_t at = 0; at < order.size(); ++at)
    composer_.insert_source(at, std::shared_ptr<Source>(parts_, order[at]));
}
Studio::~Studio() = default;

frame::CameraLayer& Studio::camera_layer() { return parts_->camera.layer(); }
CameraEffects& Studio::camera_effects() { return parts_->camera.effects(); }
const FxGpu& Studio::room_effects() const { return parts_->room.effects(); }
void Studio::new_clip(bool needs_key) { new_clip(needs_key, true); }
void Studio::new_clip(bool needs_key, bool power_clip) { parts_->clip.new_clip(needs_key, power_clip); }
void Studio::set_stinger_step(StingerStep step) { parts_->stinger.set_step(std::move(step)); }
const CpuStinger& Studio::cpu_stinger() const { return parts_->stinger.cpu(); }
void Studio::set_scene(std::unique_ptr<SceneShow> scene) { parts_->scene.set(std::move(scene)); }
SceneShow* Studio::scene() { return parts_->scene.scene(); }
const std::shared_ptr<OverlaySlot>& Studio::overlay() const { return parts_->overlay.slot(); }
Timings Studio::timings() const { return {parts_->scene.ms(), parts_->room.ms()}; }

}  // namespace player::compose
