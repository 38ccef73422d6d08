#include "podcast_voice/worker.hpp"

#include <fmt/format.h>

#include <mutex>

#include "base/log.hpp"
#include "base/thread.hpp"
#include "podcast_voice/people.hpp"
#include "showmode/showmode.hpp"

namespace podcast_voice {
namespace {

using namespace std::chrono_literals;

constexpr auto kTick = 50ms;
constexpr auto kIdlePoll = 250ms;

std::mutex g_worker_lock;
std::stop_source g_stop;
std::thread g_worker;

}  // namespace

std::chrono::milliseconds SwitchLoop::step() {
  if (!parts_.podcast()) {
    running_.reset();
    return kIdlePoll;
  }
  if (!running_) running_.emplace();
  auto& [switcher, program] = *running_;
  const People people = people_of(parts_.host_live(), parts_.seats());
  const auto since_start = std::chrono::duration_cast<std::chrono::milliseconds>(parts_.clock->now() - started_);
  const auto now = static_cast<std::uint64_t>(since_start.count());
  if (auto next = switcher.feed(now, parts_.levels(), people)) program = std::move(*next);
  parts_.on_shot(shot(program, people));
  return kTick;
}

void SwitchLoop::run(std::stop_token stop) {
  while (!stop.stop_requested()) parts_.clock->sleep_for(step(), stop);
}

void start(shell::App& app) {
  const std::shared_ptr<Voices> voice = voices_of(app);
  WorkerParts parts{
      .podcast = [mode = showmode::current_of(app)] { return showmode::current(*mode) == showmode::Mode::Podcast; },
      .host_live = [voice] { return voice->host().live; },
      .seats = [voice] { return voice->seats(); },
      .levels = [voice] { return levels(*voice); },
      .on_shot = [&app](const scenes::Shot& s) { showmode::on_shot(app, s); },
  };
  std::lock_guard lock(g_worker_lock);
  if (g_worker.joinable()) return;
  g_stop = std::stop_source();
  auto thread = base::spawn_thread("podcast-switch", [loop = SwitchLoop(std::move(parts)),
                                                      stop = g_stop.get_token()]() mutable { loop.run(stop); });
  if (!thread) {
    base::log_error(fmt::format("podcast switcher not started: {}", thread.error()));
    return;
  }
  g_worker = std::move(*thread);
}

void stop() {
  std::lock_guard lock(g_worker_lock);
  if (!g_worker.joinable()) return;
  g_stop.request_stop();
  g_worker.join();
}

}  // namespace podcast_voice
