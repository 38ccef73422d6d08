/*
 * Guards the executor with one mutex and adds what it lacks: a filter for the device list and the
 * time since construction. Calls that change state or take events create the executor on demand,
 * while the others only look whether it exists.
 */
#include "showcams/showcams.hpp"

#include <chrono>

namespace showcams {

// Expects the caller to hold `mutex_`; locking here again would deadlock, as the mutex is not
// recursive.
executor::Executor& Show::made() {
  if (!executor_) executor_.emplace();
  return *executor_;
}

void Show::sync_devices(const std::vector<player::setup::CameraInfo>& cameras) {
  std::vector<registry::Source> sources;
  for (const auto& camera : cameras) {
    if (player::setup::is_virtual_camera(camera.name) || player::setup::is_own_camera(camera.name)) continue;
    // The size keeps its default of 1920 × 1080; the executor puts back one it already knows.
    sources.push_back({.device = camera.id, .name = camera.name});
  }
  std::lock_guard lock(mutex_);
  made().sync(std::move(sources));
}

void Show::cut(CamId cam, Framing framing) {
  std::lock_guard lock(mutex_);
  made().cut(cam, framing);
}

std::vector<Event> Show::drain_events() {
  std::lock_guard lock(mutex_);
  return made().drain_events();
}

std::vector<Event> Show::snapshot() {
  std::lock_guard lock(mutex_);
  return made().snapshot();
}

std::optional<framing::Crop> Show::step(std::uint32_t width, std::uint32_t height,
                                        const std::optional<framing::Sighting>& seen) {
  std::lock_guard lock(mutex_);
  if (!executor_) return std::nullopt;
  // The tracker wants microseconds as an unsigned number, counted here from the making of this
  // object.
  const auto since_made = std::chrono::duration_cast<std::chrono::microseconds>(clock_->now() - made_at_);
  return executor_->step(width, height, seen, static_cast<std::uint64_t>(since_made.count()));
}

std::optional<std::string> Show::on_air_device() const {
  std::lock_guard lock(mutex_);
  if (!executor_ || !executor_->on_air()) return std::nullopt;
  // Returned as a copy made under the lock, so a later cut cannot change it in the caller's hands.
  return executor_->on_air()->device;
}

std::uint8_t Show::on_air_framing() const {
  std::lock_guard lock(mutex_);
  if (!executor_ || !executor_->on_air()) return kNoFraming;
  return static_cast<std::uint8_t>(executor_->on_air()->tracker.framing());
}

std::uint64_t Show::seq() const {
  std::lock_guard lock(mutex_);
  return executor_ ? executor_->seq() : 0;
}

std::vector<std::string> Show::warm() const {
  std::lock_guard lock(mutex_);
  return executor_ ? executor_->warm() : std::vector<std::string>{};
}

}  // namespace showcams
