#pragma once
// The outermost sink of the compose loop: it drops a failing camera sink,
// accepts and drops frames while none is open, and tries to open one again at
// most every 2 seconds, on a frame pushed or on being told the loop is idle.
// Used only by the compose thread.
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "base/clock.hpp"
#include "player/setup/camera_ctl.hpp"
#include "vcam_core/sink.hpp"

namespace player_engine {

using SinkPtr = std::unique_ptr<vcam_core::VideoSink>;
// Opens the camera sink again; writes no line of its own.
using SinkReopen = std::function<std::expected<SinkPtr, std::string>()>;

class RetrySink final : public vcam_core::VideoSink {
 public:
  static constexpr base::Clock::Duration kRetryInterval = std::chrono::seconds(2);

  // `inner` may be empty. `since` is when the sink was (not) opened.
  RetrySink(SinkPtr inner, SinkReopen reopen, std::shared_ptr<player::setup::CameraCtl> ctl,
            std::shared_ptr<base::Clock> clock, base::Clock::Instant since);

  std::expected<void, std::string> push(const vcam_core::SinkFrame& frame) override;
  std::expected<void, std::string> set_idle() override;
  std::string name() const override;
  vcam_core::PixelFormat format() const override;
  bool paced() const override;
  bool takes_surfaces() const override;
  vcam_core::SurfaceHandle acquire_surface() override;
  std::expected<void, std::string> push_surface(vcam_core::SurfaceHandle surface) override;
  std::optional<vcam_core::SurfacePixels> acquire_pixels() override;

  bool has_inner() const { return inner_ != nullptr; }

 private:
  std::expected<void, std::string> lost(std::string error);
  void reopen_if_due();

  SinkPtr inner_;
  SinkReopen reopen_;
  std::shared_ptr<player::setup::CameraCtl> ctl_;
  std::shared_ptr<base::Clock> clock_;
  base::Clock::Instant last_attempt_;
};

}  // namespace player_engine
