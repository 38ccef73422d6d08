// The camera stages of one frame as the Composer runs them: follow settings,
// framing, blur and the person cut-out.
#include "frame_state.hpp"
#include "player/compose/composer.hpp"

namespace player::compose {

const vcam_core::DecodedFrame* Composer::camera_stages(const vcam_core::DecodedFrame* camera, bool clip,
                                                       const Treatment& t) {
  effects_.choose_follow(scene_ ? scene_->host_follow() : std::nullopt);
  effects_.set_cutout(t.kind == Treatment::Kind::Cutout || (clip_cutout_ && clip));
  mask_.reset();
  // A phone picture held only on the GPU has no pixels for the stages.
  const bool stages = camera && t.layer_shown && !camera->data.empty();
  const clock::Instant now = options_.clock.now();
  if (stages) camera = &effects_.run(*camera, camera_layer_, scene_ != nullptr, now);
  const look::Look& look = camera_layer_.look();
  auto mask = effects_.cut(stages ? camera : nullptr, look, now);
  if (stages) mask_ = std::move(mask);
  const std::uint32_t lane = camera ? camera->lane : 0;
  const bool pack_follows = room_pack_ && follows_body(*room_pack_);
  effects_.track(stages ? camera : nullptr, look, stages, pack_follows, view_key(look, scene_ != nullptr, lane), now);
  return camera;
}

std::optional<look::Window> Composer::scene_window() const {
  if (!effects_.follower().follow().on) return std::nullopt;
  return camera_layer_.window();
}

gpu_compositor::Transform Composer::room_effects(const vcam_core::DecodedFrame* camera, const Treatment& t,
                                                  const gpu_compositor::Transform& place) {
  if (!camera || !t.layer_shown || !room_pack_) {
    fx_.clear(*gpu_);
    return place;
  }
  const pose::Poser& poser = effects_.poser();
  BodyInputs body;
  body.pose = poser.on() || poser.has_worker() ? &poser.pose() : nullptr;
  body.mask = mask_ ? &*mask_ : nullptr;
  body.camera = CameraPlace{place, static_cast<float>(camera->width), static_cast<float>(camera->height),
                            camera_layer_.look().orientation()};
  return fx_.frame(*gpu_, room_pack_, room_ms_, place, body);
}

}  // namespace player::compose
