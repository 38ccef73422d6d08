/*
 * Polls the webcam list on a background thread and reacts when it changes: a chosen camera that
 * stopped working and left the list can be replaced by a newly listed one, and the sources
 * callback runs. DeviceWatchThread owns the loop and calls DeviceWatcher::pass, which compares
 * each fresh list with the one kept from the pass before. Listing goes through other_webcams,
 * which camera_names shares, so both leave out the app's own camera.
 */
#include "player_engine/device_watch.hpp"

#include <algorithm>

#include "base/stop_wait.hpp"
#include "base/thread.hpp"
#include "player_engine/player.hpp"

namespace player_engine {
namespace {

using State = player::setup::CameraStatus::State;

// Off counts as working, so pass() picks no replacement while the camera is off.
bool working(State state) { return state == State::Off || state == State::Opening || state == State::Live; }

// A camera that was not listed before and is not virtual; with no list
// before, the first camera that is not virtual.
std::optional<player::setup::CameraInfo> replacement(const Webcams& now, const Webcams& before) {
  for (const auto& camera : now) {
    if (player::setup::is_virtual_camera(camera.name)) continue;
    const bool known = std::any_of(before.begin(), before.end(), [&](const auto& b) { return b.id == camera.id; });
    if (before.empty() || !known) return camera;
  }
  return std::nullopt;
}

}  // namespace

std::expected<Webcams, std::string> other_webcams(const std::function<std::expected<Webcams, std::string>()>& list) {
  if (!list) return std::unexpected(std::string(kNoListing));
  auto listed = list();
  if (listed) std::erase_if(*listed, [](const auto& c) { return player::setup::is_own_camera(c.name); });
  return listed;
}

DeviceWatcher::DeviceWatcher(std::shared_ptr<player::setup::CameraCtl> ctl, DeviceWatchDeps deps,
                             std::function<void()> sources_changed)
    : ctl_(std::move(ctl)), deps_(std::move(deps)), sources_changed_(std::move(sources_changed)) {}

void DeviceWatcher::pass() {
  if (!deps_.list_webcams) return;
  auto listed = other_webcams(deps_.list_webcams);
  if (!listed) return;  // the previous list stays
  Webcams cameras = std::move(*listed);
  if (deps_.sync_devices) deps_.sync_devices(cameras);

  // The first successful pass only stores its list, as there is nothing to compare it with. A
  // stored empty list is different: a camera that appears after it counts as a change.
  std::optional<Webcams> before = std::exchange(previous_, cameras);
  if (!before || *before == cameras) return;

  const player::setup::Settings settings = ctl_->settings();
  // A replacement needs a chosen camera that is not working and is missing from a list that is not
  // empty, so unplugging the last webcam keeps the choice.
  if (settings.camera && !working(ctl_->status().state) && !cameras.empty() &&
      !player::setup::pick_camera(cameras, settings.camera)) {
    if (auto chosen = replacement(cameras, *before)) (void)ctl_->select_for(std::nullopt, chosen->id, chosen->name);
  }
  ctl_->devices_changed();
  if (sources_changed_) sources_changed_();
}

DeviceWatchThread::DeviceWatchThread(DeviceWatcher watcher) {
  std::thread thread = base::spawn_thread_or_panic(
      "device-watch", [stop = stop_.get_token(), watcher = std::move(watcher)]() mutable {
        while (!stop.stop_requested()) {
          watcher.pass();
          (void)base::wait_unless_stopped(stop, watcher.period());
        }
      });
  thread_ = std::move(thread);
}

DeviceWatchThread::~DeviceWatchThread() {
  // Without the stop request the loop would go on and join() would not return.
  stop_.request_stop();
  if (thread_.joinable()) thread_.join();
}

std::expected<std::vector<std::string>, std::string> camera_names(const Player& player) {
  auto cameras = other_webcams(player.webcam_listing());
  if (!cameras) return std::unexpected(std::move(cameras.error()));
  std::vector<std::string> names;
  names.reserve(cameras->size());
  for (auto& camera : *cameras) names.push_back(std::move(camera.name));
  return names;
}

}  // namespace player_engine
