#include "nowplaying/watcher.hpp"

#include <string>

#include "base/thread.hpp"
#include "base/log.hpp"
#include "nowplaying/mpris.hpp"

namespace nowplaying {

std::shared_ptr<Watcher> Watcher::start(Publish on_track) {
  return start(std::move(on_track), [] { return mpris::open(); }, base::system_clock());
}

std::shared_ptr<Watcher> Watcher::start(Publish on_track, Opener open, std::shared_ptr<base::Clock> clock) {
  std::shared_ptr<Watcher> watcher(new Watcher());
  auto thread = base::spawn_thread(
      "nowplaying", [shared = watcher->shared_, on_track = std::move(on_track), open = std::move(open),
                     clock = std::move(clock)]() { run(*shared, *clock, open, on_track); });
  if (thread)
    watcher->worker_ = std::move(*thread);
  else
    base::log_error("nowplaying: worker did not start: " + thread.error());
  return watcher;
}

namespace {

void set_wanted(Shared& shared, bool wanted) {
  {
    const std::lock_guard lock(shared.mutex);
    if (shared.ctl.wanted == wanted) return;
    shared.ctl.wanted = wanted;
  }
  shared.wake.notify_all();
}

}  // namespace

void Watcher::set_wanted(bool wanted) { nowplaying::set_wanted(*shared_, wanted); }

std::function<void(bool)> Watcher::wanted_switch() const {
  return [shared = shared_](bool wanted) { nowplaying::set_wanted(*shared, wanted); };
}

Watcher::~Watcher() {
  {
    const std::lock_guard lock(shared_->mutex);
    shared_->stop.request_stop();
  }
  shared_->wake.notify_all();
  if (worker_.joinable()) worker_.join();
}

}  // namespace nowplaying
