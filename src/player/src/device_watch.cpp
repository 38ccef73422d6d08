#include "player/device_watch.hpp"

#include <algorithm>

#include "base/thread.hpp"

namespace player {
namespace {

using State = setup::CameraStatus::State;

bool working(State state) { return state == State::Off || state == State::Opening || state == State::Live; }

// A camera that was not listed before and is not virtual; with no list
// before, the first camera that is not virtual.
std::optional<setup::CameraInfo> replacement(const Webcams& now, const Webcams& before) {
  for (const auto& camera : now) {
    if (setup::is_virtual_camera(camera.name)) continue;
    const bool known = std::any_of(before.begin(), before.end(), [&](const auto& b) { return b.id == camera.id; });
    if (before.empty() || !known) return camera;
  }
  return std::nullopt;
}

}  // namespace

DeviceWatcher::DeviceWatcher(std::shared_ptr<setup::CameraCtl> ctl, DeviceWatchDeps deps,
                             std::function<void()> sources_changed)
    : ctl_(std::move(ctl)), deps_(std::move(deps)), sources_changed_(std::move(sources_changed)) {}

void DeviceWatcher::pass() {
  if (!deps_.list_webcams) return;
  auto listed = deps_.list_webcams();
  if (!listed) return;  // the previous list stays
  Webcams cameras = std::move(*listed);
  std::erase_if(cameras, [](const auto& c) { return setup::is_own_camera(c.name); });
  if (deps_.sync_devices) deps_.sync_devices(cameras);

  std::optional<Webcams> before = std::exchange(previous_, cameras);
  if (!before || *before == cameras) return;

  const setup::Settings settings = ctl_->settings();
  if (settings.camera && !working(ctl_->status().state) && !cameras.empty() &&
      !setup::pick_camera(cameras, settings.camera)) {
    if (auto chosen = replacement(cameras, *before)) (void)ctl_->select_for(std::nullopt, chosen->id, chosen->name);
  }
  ctl_->devices_changed();
  if (sources_changed_) sources_changed_();
}

DeviceWatchThread::DeviceWatchThread(DeviceWatcher watcher) {
  std::thread thread = base::spawn_thread_or_panic("device-watch", [this, watcher = std::move(watcher)]() mutable {
    while (!stop_.load()) {
      watcher.pass();
      wake_.wait(kPeriod);
    }
  });
  thread_ = std::move(thread);
}

DeviceWatchThread::~DeviceWatchThread() {
  stop_.store(true);
  wake_.notify();
  if (thread_.joinable()) thread_.join();
}

}  // namespace player
