#pragma once
// The practice show: a generator thread "show-demo" that sends the invented
// audience's events to the main window as "practice://frame" events, so a
// streamer can rehearse without going live. It never feeds the show itself:
// live events reach the show through the page's `show_event`.
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "show/demo/demo.hpp"

namespace shell {
class App;
}

namespace show::demo {

// The text of one "practice://frame" event: {"event": type, "data": {…, "type": type}}.
std::string frame(const Item& item);

// Sends one item to the main window; a failed send loses the item.
void deliver(shell::App& app, const Item& item);

// The running generator's thread.
struct Runner {
  std::jthread thread;

  // Starts the generator thread: it fetches the practice faces, then sends
  // the due items every 100 ms (times scaled by `speed`) until the thread is
  // asked to stop.
  static std::expected<Runner, std::string> start(shell::App& app, std::uint64_t seed, std::uint64_t speed);
};

// One studio's practice show, kept with the app's state: the running
// generator, if any, whose thread a stop joins, and at the latest its end.
struct Practice {
  std::mutex mutex;  // held for a whole switch, including the wait for a stopping thread
  std::optional<Runner> running;  // guarded by mutex
};

// Starts (true) or stops (false) the studio's practice show, or only asks
// (none); whether it runs after the call. Switches run one after the other, a
// stop waiting for the thread to end. Also the exit's way to end it.
bool show_demo(shell::App& app, std::optional<bool> on);

}  // namespace show::demo
