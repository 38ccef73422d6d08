#pragma once
// The show cameras of one studio: one executor behind one lock, shared by the
// show thread (cuts, events), the compose loop (crop, camera on air), the
// camera pool (cameras to keep warm) and the device watcher (camera list),
// each handed the same `Show` when it is wired at start-up.
//
// Every call holds the lock for its whole run and takes no other lock of the
// show under it, so callers may hold their own state lock around a cut.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "player/setup/matching.hpp"
#include "showcams/executor.hpp"

namespace showcams {

using registry::CamId;
using registry::Event;

// Reports for `on_air_framing` when no camera is on air.
inline constexpr std::uint8_t kNoFraming = 255;

// The executor, made with its defaults by the first call that changes or
// takes events; the queries answer their "none" until then. Its steps are
// timed from the show's making on `clock`.
class Show {
 public:
  explicit Show(std::shared_ptr<base::Clock> clock = base::system_clock())
      : clock_(std::move(clock)), made_at_(clock_->now()) {}

  // The watcher's list, without virtual cameras and the studio's own camera.
  void sync_devices(const std::vector<player::setup::CameraInfo>& cameras);
  void cut(CamId cam, Framing framing);
  std::vector<Event> drain_events();
  std::vector<Event> snapshot();

  std::optional<framing::Crop> step(std::uint32_t width, std::uint32_t height,
                                    const std::optional<framing::Sighting>& seen);
  std::optional<std::string> on_air_device() const;
  std::uint8_t on_air_framing() const;
  std::uint64_t seq() const;
  std::vector<std::string> warm() const;

 private:
  executor::Executor& made();

  const std::shared_ptr<base::Clock> clock_;
  const base::Clock::Instant made_at_;
  mutable std::mutex mutex_;
  std::optional<executor::Executor> executor_;
};

}  // namespace showcams
