#pragma once
// The now-playing worker: while the stage wants it, asks the reader every 2 s
// which track plays, backs off while the reader fails, and hands every change
// to the publication callback.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>

#include "base/clock.hpp"
#include "nowplaying/reducer.hpp"
#include "nowplaying/session.hpp"

namespace nowplaying {

inline constexpr std::chrono::seconds kCycle{2};
inline constexpr std::chrono::seconds kLongestBackoff{60};

// Guarded by `Shared::mutex`; every change is followed by `Shared::wake.notify_all()`.
struct Ctl {
  bool wanted = false;  // the stage wants tracks
};

struct Shared {
  std::mutex mutex;
  std::condition_variable_any wake;
  Ctl ctl;
  // Asked under `mutex` when the worker must end, then `wake` is notified.
  std::stop_source stop;
};

using Publish = std::function<void(const std::optional<Track>&)>;
// The worker's body, waiting on `clock`; returns once `shared.stop` is asked.
void run(Shared& shared, base::Clock& clock, const Opener& open, const Publish& publish);

}  // namespace nowplaying
