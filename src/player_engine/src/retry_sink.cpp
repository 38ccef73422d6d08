/*
 * Wraps a camera sink that can disappear and keeps the caller running without it. The first failed
 * push reports the error and drops the sink; later pushes succeed without showing anything while
 * reopening is tried at intervals. The shared sink_open flag follows each loss and each attempt,
 * and starting a clip that needs the camera depends on it.
 */
#include "player_engine/sink/retry_sink.hpp"

#include <fmt/format.h>

#include "base/log.hpp"

namespace player_engine {

RetrySink::RetrySink(SinkPtr inner, SinkReopen reopen, std::shared_ptr<player::setup::CameraCtl> ctl, std::shared_ptr<base::Clock> clock,
                     base::Clock::Instant since)
    : inner_(std::move(inner)), reopen_(std::move(reopen)), ctl_(std::move(ctl)), clock_(std::move(clock)),
      last_attempt_(since) {}

std::expected<void, std::string> RetrySink::lost(std::string error) {
  base::log_error(fmt::format("camera sink lost, reopening: {}", error));
  inner_.reset();
  // The wait starts at the loss, so the first reopening comes no sooner than kRetryInterval later.
  last_attempt_ = clock_->now();
  ctl_->sink_open.store(false);
  return std::unexpected(std::move(error));
}

std::expected<void, std::string> RetrySink::push(const vcam_core::SinkFrame& frame) {
  if (inner_) {
    auto pushed = inner_->push(frame);
    return pushed ? pushed : lost(std::move(pushed.error()));
  }
  reopen_if_due();
  return {};  // the frame is dropped while no camera sink is open
}

void RetrySink::reopen_if_due() {
  if (clock_->since(last_attempt_) < kRetryInterval) return;
  // Noted before the attempt, so a failed one also has to wait out the full interval.
  last_attempt_ = clock_->now();
  if (auto opened = reopen_()) inner_ = std::move(*opened);  // a failed reopen stays silent
  ctl_->sink_open.store(inner_ != nullptr);
}

// Does not try to reopen; that happens only through push() and set_idle().
std::expected<void, std::string> RetrySink::push_surface(vcam_core::SurfaceHandle surface) {
  if (!inner_) return {};
  auto pushed = inner_->push_surface(surface);
  return pushed ? pushed : lost(std::move(pushed.error()));
}

std::expected<void, std::string> RetrySink::set_idle() {
  if (!inner_) reopen_if_due();
  return inner_ ? inner_->set_idle() : std::expected<void, std::string>{};
}
std::string RetrySink::name() const { return inner_ ? inner_->name() : "no camera"; }
// With no sink the getters give neutral answers: Nv12, not paced, no surfaces and nothing to
// acquire.
vcam_core::PixelFormat RetrySink::format() const {
  return inner_ ? inner_->format() : vcam_core::PixelFormat::Nv12;
}
bool RetrySink::paced() const { return inner_ && inner_->paced(); }
bool RetrySink::takes_surfaces() const { return inner_ && inner_->takes_surfaces(); }
vcam_core::SurfaceHandle RetrySink::acquire_surface() { return inner_ ? inner_->acquire_surface() : nullptr; }
std::optional<vcam_core::SurfacePixels> RetrySink::acquire_pixels() {
  return inner_ ? inner_->acquire_pixels() : std::nullopt;
}

}  // namespace player_engine
