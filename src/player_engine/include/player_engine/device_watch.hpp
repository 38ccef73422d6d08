#pragma once
// Follows the attached webcams: hands each new list to the director, tells the
// pages when it changed, and when the chosen camera has gone missing and
// another one appears, makes that one the main camera.
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "player/setup/camera_ctl.hpp"
#include "player/setup/matching.hpp"

namespace player_engine {

using Webcams = std::vector<player::setup::CameraInfo>;

inline constexpr std::string_view kNoListing = "webcam listing is not part of this build";

// The listing without the studio's own camera: the watcher's first step, and
// what `camera_names` reports.
std::expected<Webcams, std::string> other_webcams(const std::function<std::expected<Webcams, std::string>()>& list);

struct DeviceWatchDeps {
  // The attached webcams in system order; the product's own camera is left
  // out afterwards. Until webcams are enumerated, listing fails and every
  // pass is skipped.
  std::function<std::expected<Webcams, std::string>()> list_webcams = []() -> std::expected<Webcams, std::string> {
    return std::unexpected(std::string(kNoListing));
  };
  // Hands the list to the director's camera registry.
  std::function<void(const Webcams&)> sync_devices = [](const Webcams&) {};
  // Between the watcher thread's passes (tests that plug webcams in and out
  // wait less).
  std::chrono::milliseconds period = std::chrono::seconds(2);
};

class DeviceWatcher {
 public:
  DeviceWatcher(std::shared_ptr<player::setup::CameraCtl> ctl, DeviceWatchDeps deps,
                std::function<void()> sources_changed);

  // One pass. The first only records the list.
  void pass();
  std::chrono::milliseconds period() const { return deps_.period; }

 private:
  std::shared_ptr<player::setup::CameraCtl> ctl_;
  DeviceWatchDeps deps_;
  std::function<void()> sources_changed_;
  std::optional<Webcams> previous_;
};

// The watcher's thread: a pass every period until stopped.
class DeviceWatchThread {
 public:
  explicit DeviceWatchThread(DeviceWatcher watcher);
  ~DeviceWatchThread();  // stops and joins
  DeviceWatchThread(const DeviceWatchThread&) = delete;
  DeviceWatchThread& operator=(const DeviceWatchThread&) = delete;

 private:
  std::stop_source stop_;
  std::thread thread_;
};

}  // namespace player_engine
