#pragma once
// The "podcast-switch" worker: in podcast mode it ticks every 50 ms, hands
// the switcher the people and their levels and lays the resulting shot out;
// in any other mode it idles, polling the mode every 250 ms, and forgets its
// state, so entering podcast mode starts afresh.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "base/clock.hpp"
#include "podcast_voice/switcher.hpp"
#include "scenes/layouts.hpp"

namespace shell {
class App;
}

namespace podcast_voice {

struct WorkerParts {
  std::function<bool()> podcast;                   // the show mode is podcast
  std::shared_ptr<base::Clock> clock = base::system_clock();  // the ticks' time and the sleeps
  std::function<bool()> host_live;
  std::function<std::vector<Seat>()> seats;        // the podcast guests
  std::function<Levels()> levels;
  std::function<void(const scenes::Shot&)> on_shot;
};

// One pass of the worker's loop: a tick in podcast mode, an idle poll
// otherwise; gives how long to sleep before the next.
class SwitchLoop {
 public:
  explicit SwitchLoop(WorkerParts parts) : parts_(std::move(parts)), started_(parts_.clock->now()) {}
  std::chrono::milliseconds step();
  void run(std::stop_token stop);

 private:
  WorkerParts parts_;
  base::Clock::Instant started_;
  std::optional<std::pair<Switcher, Program>> running_;
};

// The worker's thread, owned for the studio's run (`worker_of`): started
// once, stopped and joined by `stop` or, at the latest, by the destructor.
class Worker {
 public:
  // Runs a `SwitchLoop` over `parts` on "podcast-switch" unless one runs
  // already; a thread that cannot start is reported on standard error and the
  // studio runs on without it.
  void start(WorkerParts parts);
  // Stops and joins the thread; safe to repeat, and a later `start` runs anew.
  void stop();

 private:
  std::mutex mutex_;
  std::jthread thread_;  // guarded by mutex_; its end asks the loop to stop and joins it
};
std::shared_ptr<Worker> worker_of(shell::App& app);

// Starts the studio's worker (after the saved show mode was loaded), reading
// the studio's voices (`voices_of`).
void start(shell::App& app);
// Stops and joins the studio's worker; called by the exit teardown.
void stop(shell::App& app);

}  // namespace podcast_voice
