#pragma once
// Shared pieces of the camera pool's tests: frames, status recording and
// waiting for a condition other threads make true.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "json/write.hpp"
#include "player/setup/camera_ctl.hpp"
#include "vcam_core/frame.hpp"

namespace player_pool::testing {

inline vcam_core::DecodedFrame solid_frame(std::uint8_t b, std::uint8_t g, std::uint8_t r, std::uint32_t w = 64,
                                           std::uint32_t h = 36) {
  vcam_core::DecodedFrame frame;
  frame.width = w, frame.height = h;
  frame.data.resize(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < frame.data.size(); i += 4)
    frame.data[i] = b, frame.data[i + 1] = g, frame.data[i + 2] = r, frame.data[i + 3] = 255;
  return frame;
}

// Polls `done` for up to 20 s of real time: the first composed frame may
// wait for the GPU compositor's pipelines, built by a software driver.
inline bool eventually(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Every status the camera control reported, as JSON text.
class StatusLog {
 public:
  explicit StatusLog(player::setup::CameraCtl& ctl) {
    ctl.on_status([this](const player::setup::CameraStatus& status) {
      std::lock_guard lock(mutex_);
      seen_.push_back(json::to_text(status.to_value()));
    });
  }
  std::vector<std::string> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  std::string last() const {
    std::lock_guard lock(mutex_);
    return seen_.empty() ? std::string() : seen_.back();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> seen_;
};

inline const char* kOpening = R"({"state":"opening"})";
inline const char* kLive = R"({"state":"live"})";
inline const char* kOff = R"({"state":"off"})";

}  // namespace player_pool::testing
