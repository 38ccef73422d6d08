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
  std::condition_variable wake;
  Ctl ctl;
  // Asked under `mutex` when the worker must end, then `wake` is notified.
  std::stop_source stop;
};

// The worker's time: the monotonic clock, or a clock a test holds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant now() = 0;
  // Waits on `shared.wake` with `lock` held on `shared.mutex` until `done()`
  // holds or, with a deadline, the clock reaches it.
  virtual void wait(Shared& shared, std::unique_lock<std::mutex>& lock, std::optional<Instant> deadline,
                    const std::function<bool()>& done) = 0;
};

class SteadyClock final : public Clock {
 public:
  Instant now() override { return std::chrono::steady_clock::now(); }
  void wait(Shared& shared, std::unique_lock<std::mutex>& lock, std::optional<Instant> deadline,
            const std::function<bool()>& done) override;
};

using Publish = std::function<void(const std::optional<Track>&)>;
// The worker's body; returns once `shared.stop` is asked.
void run(Shared& shared, Clock& clock, const Opener& open, const Publish& publish);

}  // namespace nowplaying
