/*
 * Keeps one set of camera values behind a mutex and numbers each change, so a reader can compare
 * generations instead of values. The two getters lock separately, so an update may fall between
 * them.
 */
#include "player/camera_control.hpp"

namespace player {

std::uint64_t BasicCameraControl::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

BasicCameraControl::Values BasicCameraControl::values() const {
  std::lock_guard lock(mutex_);
  return values_;
}

void BasicCameraControl::update(const std::function<void(Values&)>& change) {
  std::lock_guard lock(mutex_);
  change(values_);
  ++generation_;
}

void BasicCameraControl::on_status(std::function<void(const std::string&)> callback) {
  std::lock_guard lock(mutex_);
  on_status_ = std::move(callback);
}

void BasicCameraControl::report_status(const std::string& status_json) {
  // Copied out so that the callback runs without the lock and may call back into this object.
  std::function<void(const std::string&)> callback;
  {
    std::lock_guard lock(mutex_);
    callback = on_status_;
  }
  if (callback) callback(status_json);
}

}  // namespace player
