/*
 * Runs the switcher on its own thread. Each pass of the loop gathers people and levels through the
 * callbacks in WorkerParts, feeds the switcher, hands over a shot and sleeps for the time the step
 * returned. Worker guards the thread's start and stop with its mutex, and the free functions tie
 * it to the app's state.
 */
#include "podcast_voice/worker.hpp"

#include <fmt/format.h>

#include <mutex>

#include "base/log.hpp"
#include "base/thread.hpp"
#include "podcast_voice/people.hpp"
#include "shell/app.hpp"
#include "showmode/showmode.hpp"

namespace podcast_voice {
namespace {

using namespace std::chrono_literals;

constexpr auto kTick = 50ms;
constexpr auto kIdlePoll = 250ms;

}  // namespace

std::chrono::milliseconds SwitchLoop::step() {
  if (!parts_.podcast()) {
    running_.reset();
    return kIdlePoll;
  }
  if (!running_) running_.emplace();
  auto& [switcher, program] = *running_;
  const People people = people_of(parts_.host_live(), parts_.seats());
  // Time counts from the loop's construction, not from entering podcast mode; a fresh switcher
  // copes because its first tick has no step.
  const auto since_start = std::chrono::duration_cast<std::chrono::milliseconds>(parts_.clock->now() - started_);
  const auto now = static_cast<std::uint64_t>(since_start.count());
  // The switcher reports only changes, so the last program is kept and laid out again each tick
  // with the current cameras.
  if (auto next = switcher.feed(now, parts_.levels(), people)) program = std::move(*next);
  parts_.on_shot(shot(program, people));
  return kTick;
}

void SwitchLoop::run(std::stop_token stop) {
  while (!stop.stop_requested()) parts_.clock->sleep_for(step(), stop);
}

void Worker::start(WorkerParts parts) {
  std::lock_guard lock(mutex_);
  if (thread_.joinable()) return;
  auto thread = base::spawn_stoppable_thread(
      "podcast-switch", [loop = SwitchLoop(std::move(parts))](std::stop_token stop) mutable { loop.run(stop); });
  if (!thread) {
    base::log_error(fmt::format("podcast switcher not started: {}", thread.error()));
    return;
  }
  thread_ = std::move(*thread);
}

void Worker::stop() {
  std::lock_guard lock(mutex_);
  if (!thread_.joinable()) return;
  // The lock is held through the join, so a callback running on the thread must not call start or
  // stop on this worker.
  thread_.request_stop();
  thread_.join();
}

std::shared_ptr<Worker> worker_of(shell::App& app) { return app.state_or_make<Worker>(); }

void start(shell::App& app) {
  const std::shared_ptr<Voices> voice = voices_of(app);
  // The callbacks share ownership of the voices but hold the app by reference, so the thread must
  // be stopped before the app goes.
  worker_of(app)->start({
      .podcast = [mode = showmode::current_of(app)] { return showmode::current(*mode) == showmode::Mode::Podcast; },
      .host_live = [voice] { return voice->host().live; },
      .seats = [voice] { return voice->seats(); },
      .levels = [voice] { return levels(*voice); },
      .on_shot = [&app](const scenes::Shot& s) { showmode::on_shot(app, s); },
  });
}

void stop(shell::App& app) {
  if (const auto worker = app.try_state<Worker>()) worker->stop();
}

}  // namespace podcast_voice
