// The practice show's generator thread and its switch.
#include <chrono>
#include <mutex>

#include "base/log.hpp"
#include "base/thread.hpp"
#include "shell/app.hpp"
#include "show/demo/practice.hpp"

#include <fmt/format.h>

namespace show::demo {
namespace {

using Clock = std::chrono::steady_clock;

// A wall clock at or before 1970 gives the seed 1 instead of a negative count wrapped to a huge
// number.
std::uint64_t seed_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return nanoseconds <= 0 ? 1 : static_cast<std::uint64_t>(nanoseconds);
}

// Polls the audience until a stop is requested. Its clock is the elapsed microseconds times
// `speed`, so at speed 10 each pause of 100 ms covers about one second of the show. The audience
// lives on this thread alone and needs no lock.
void generate(shell::App& app, std::uint64_t seed, std::uint64_t speed, std::stop_token stop) {
  auto faces = recent_gifters::practice_faces(app);
  const Clock::time_point began = Clock::now();
  const auto now = [&] {
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - began).count();
    return static_cast<std::uint64_t>(elapsed) * speed;
  };
  Demo audience = Demo::create(seed, now()).with_faces(std::move(faces));
  while (!stop.stop_requested()) {
    for (const Item& item : audience.due(now())) {
      // Checked between items as well, so a stop does not wait for the rest of a batch.
      if (stop.stop_requested()) return;
      deliver(app, item);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

}  // namespace

// The thread holds `app` by reference, so `app` must outlive it.
std::expected<Runner, std::string> Runner::start(shell::App& app, std::uint64_t seed, std::uint64_t speed) {
  auto thread = base::spawn_stoppable_thread(
      "show-demo", [&app, seed, speed](std::stop_token stop) { generate(app, seed, speed, stop); });
  if (!thread) return std::unexpected(std::move(thread.error()));
  return Runner{std::move(*thread)};
}

// Without a value neither branch matches and the call only reports the state; repeating the
// current state changes nothing. The lock is held through the join, so no second generator starts
// before the first has ended, and the generator thread must never wait for this mutex.
bool show_demo(shell::App& app, std::optional<bool> on) {
  const std::shared_ptr<Practice> practice = app.state_or_make<Practice>();
  std::lock_guard lock(practice->mutex);
  std::optional<Runner>& running = practice->running;
  if (on == false && running) {
    Runner runner = std::move(*running);
    running.reset();
    runner.thread.request_stop();
    runner.thread.join();
  } else if (on == true && !running) {
    auto started = Runner::start(app, seed_now(), 1);
    if (started) running = std::move(*started);
    else base::log_error(fmt::format("show demo: not started: {}", started.error()));
  }
  return running.has_value();
}

}  // namespace show::demo
