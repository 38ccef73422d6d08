/*
 * Lets player code use the camera set-up's shared state through the CameraControl interface. It
 * keeps no settings of its own: the short accessors forward straight to the CameraCtl, so each
 * call reads its current state.
 */
#pragma once
// The player's view of the camera set-up's shared `CameraCtl`.
#include <memory>

#include "player/camera_control.hpp"
#include "player/setup/camera_ctl.hpp"

namespace player {

class SetupCameraControl final : public CameraControl {
 public:
  // Shares ownership, so the state lives at least as long as this adapter. The pointer must not be
  // null, because the accessors dereference it.
  explicit SetupCameraControl(std::shared_ptr<setup::CameraCtl> ctl) : ctl_(std::move(ctl)) {}

  // These three return references into the CameraCtl itself, so they must not be used after its
  // last owner is gone.
  std::atomic<bool>& preview_visible() override { return ctl_->preview_shown; }
  std::atomic<bool>& bar_frames() override { return ctl_->bar_shown; }
  std::atomic<bool>& sink_open() override { return ctl_->sink_open; }
  std::uint64_t generation() const override;
  bool output() const override { return ctl_->output(); }
  CameraMode mode() const override;
  bool power_focus() const override { return ctl_->power_focus(); }
  std::optional<std::string> main_camera() const override;
  std::optional<std::string> live_source_id() const override;
  look::Look look() const override { return ctl_->look(); }
  transition::Transition transition() const override;
  void on_status(std::function<void(const std::string&)> callback) override;
  std::optional<PowerClipRecord> power_clip(const std::string& clip) const override;

  const std::shared_ptr<setup::CameraCtl>& ctl() const { return ctl_; }

 private:
  std::shared_ptr<setup::CameraCtl> ctl_;
};

}  // namespace player
