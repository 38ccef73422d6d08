#pragma once
// The handle of the now-playing worker "nowplaying". The worker reads the
// desktop's media players only while the stage wants tracks; dropping the
// handle stops the worker and joins it. The worker holds no handle, and its
// publication must not own one either (a thread cannot join itself): whoever
// the publication reaches is told through `wanted_switch`.
#include <functional>
#include <memory>
#include <thread>

#include "nowplaying/session.hpp"
#include "nowplaying/worker.hpp"

namespace nowplaying {

class Watcher {
 public:
  // Starts the worker over the desktop's players (MPRIS on the session bus).
  static std::shared_ptr<Watcher> start(Publish on_track);
  // The same over any reader and clock; the clock lives as long as the worker.
  static std::shared_ptr<Watcher> start(Publish on_track, Opener open, std::shared_ptr<base::Clock> clock);

  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;
  ~Watcher();

  void set_wanted(bool wanted);
  // `set_wanted` without a handle: it keeps only the worker's shared state.
  std::function<void(bool wanted)> wanted_switch() const;

 private:
  Watcher() = default;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  std::thread worker_;
};

}  // namespace nowplaying
