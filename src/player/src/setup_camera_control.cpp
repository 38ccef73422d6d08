#include "player/setup_camera_control.hpp"

#include "json/write.hpp"
#include "player/sources/sources.hpp"

namespace player {

std::uint64_t SetupCameraControl::generation() const {
  // Either counter moving is a settings change the loop follows.
  return ctl_->rev() + ctl_->look_rev();
}

CameraMode SetupCameraControl::mode() const {
  return ctl_->mode() == setup::Mode::Layer ? CameraMode::Layer : CameraMode::Camera;
}

std::optional<std::string> SetupCameraControl::main_camera() const { return ctl_->settings().camera; }

std::optional<std::string> SetupCameraControl::live_source_id() const {
  setup::Settings settings = ctl_->settings();
  sources::migrate(settings);
  const sources::Source* live = sources::live_source(settings);
  return live ? std::optional<std::string>(live->id) : std::nullopt;
}

transition::Transition SetupCameraControl::transition() const { return ctl_->settings().transition; }

void SetupCameraControl::on_status(std::function<void(const std::string&)> callback) {
  ctl_->on_status([callback = std::move(callback)](const setup::CameraStatus& status) {
    callback(json::to_text(status.to_value()));
  });
}

std::optional<PowerClipRecord> SetupCameraControl::power_clip(const std::string& clip) const {
  auto record = ctl_->power_clip(clip);
  if (!record) return std::nullopt;
  return PowerClipRecord{.mode = static_cast<std::uint8_t>(record->first ? 1 : 0), .pack = std::move(record->second)};
}

}  // namespace player
