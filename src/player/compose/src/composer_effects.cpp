// The camera stages of one frame as the Composer runs them: follow settings,
// framing, blur and the person cut-out.
#include "frame_state.hpp"
#include "player/compose/composer.hpp"

namespace player::compose {

const vcam_core::DecodedFrame* Composer::camera_stages(const vcam_core::DecodedFrame* camera, bool clip,
                                                       const Treatment& t) {
  effects_.choose_follow(scene_ ? scene_->host_follow() : std::nullopt);
  effects_.set_cutout(t.kind == Treatment::Kind::Cutout || (clip_cutout_ && clip));
  const bool had_mask = mask_.has_value();
  mask_.reset();
  // A phone picture held only on the GPU: read back in full when the stages
  // need the whole picture, else probed small for the cut-out and tracking.
  const vcam_core::DecodedFrame* small = nullptr;
  if (camera && t.layer_shown && camera->data.empty() && gpu_) {
    const bool whole = effects_.wants_whole_picture(scene_ != nullptr) ||
                       (scene_ && scene_->camera_from_processor(named_cameras_));
    if (whole) {
      if (read_source(*gpu_, options_.phones.get(), *camera, phone_frame_)) camera = &phone_frame_;
    } else if (effects_.cut_or_track() || had_mask) {
      if (probe_with(*gpu_, options_.phones.get(), camera->lane, camera->lane | kStageProbeBit, true,
                     kStageProbeSize, stage_probe_))
        small = &stage_probe_.frame;
    }
  }
  const bool stages = camera && t.layer_shown && !camera->data.empty();
  const clock::Instant now = options_.clock.now();
  if (stages) camera = &effects_.run(*camera, camera_layer_, scene_ != nullptr, now);
  // The cut-out and tracking work on the probe while the output is drawn from the texture.
  const vcam_core::DecodedFrame* pixels = stages ? camera : small;
  const look::Look& look = camera_layer_.look();
  auto mask = effects_.cut(pixels, look, now);
  if (pixels) mask_ = std::move(mask);
  const std::uint32_t lane = camera ? camera->lane : 0;
  const bool pack_follows = room_pack_ && follows_body(*room_pack_);
  effects_.track(pixels, look, pixels != nullptr, pack_follows, view_key(look, scene_ != nullptr, lane), now);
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
