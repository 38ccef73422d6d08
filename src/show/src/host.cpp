#include "show/host.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/thread.hpp"
#include "show/record.hpp"

namespace show {
namespace {

using showdirector::types::Event;

// Feeders learn that the show is gone as soon as its thread ends, however it
// ends, and the events still queued go with it.
class ClosedOnExit {
 public:
  explicit ClosedOnExit(Channel& channel) : channel_(channel) {}
  ClosedOnExit(const ClosedOnExit&) = delete;
  ClosedOnExit& operator=(const ClosedOnExit&) = delete;
  ~ClosedOnExit() {
    channel_.close();
    while (channel_.try_recv()) {
    }
  }

 private:
  Channel& channel_;
};

Time micros_since(base::Clock::Instant start, base::Clock::Instant now) {
  return static_cast<Time>(std::chrono::duration_cast<std::chrono::microseconds>(now - start).count());
}

// Steps are due every period from the thread's start; a late step moves the
// grid instead of running a burst of catch-up steps.
void run(Core& core, Channel& events, std::stop_token stop, base::Clock& clock) {
  const ClosedOnExit closed(events);
  const base::Clock::Instant start = clock.now();
  Time due = 0;
  while (!stop.stop_requested()) {
    const Time now = micros_since(start, clock.now());
    if (now < due) {
      (void)clock.sleep_for(std::chrono::microseconds(due - now), stop);
      continue;
    }
    core.step(now, events);
    due = std::max(due + ShowHost::kPeriod, now + 1);
  }
}

}  // namespace

void Core::step(Time now, Channel& events) {
  while (std::optional<Event> queued = events.try_recv()) {
    Event event = record::clean(std::move(*queued));
    if (const auto* gift = std::get_if<showdirector::types::event::Gift>(&event); gift && heard_gift) {
      heard_gift(gift->user, std::uint64_t{std::max(gift->count, 1u)} * gift->coins);
    }
    if (recorder) {
      if (auto written = recorder->write(now, event); !written) {
        base::log_error(fmt::format("show recorder: {}", written.error()));
        recorder.reset();  // the show goes on without a log
      }
    }
    director.push(std::move(event), now);
  }
  director.tick(now);
  out(now, director.take_actions());
  if (recorder) (void)recorder->flush();  // a failure here shows at the next write
}

std::expected<ShowHost, std::string> ShowHost::start(Core core, std::shared_ptr<base::Clock> clock) {
  auto channel = std::make_shared<Channel>(0);
  // std::function needs a copyable body; the core itself moves only.
  auto owned = std::make_shared<Core>(std::move(core));
  std::expected<std::jthread, std::string> thread =
      base::spawn_stoppable_thread("show-director", [owned, channel, clock](std::stop_token stop) mutable {
        run(*owned, *channel, stop, *clock);
        owned.reset();  // the log is written out and closed before the join returns
      });
  if (!thread) return std::unexpected(thread.error());
  return ShowHost(Sender(channel), std::move(*thread));
}

ShowHost& ShowHost::operator=(ShowHost&& other) noexcept {
  if (this != &other) {
    stop();
    tx_ = std::move(other.tx_);
    thread_ = std::move(other.thread_);
  }
  return *this;
}

void ShowHost::request_stop() {
  thread_.request_stop();
}

void ShowHost::stop() {
  request_stop();
  if (thread_.joinable()) thread_.join();  // a panic that ended the thread was already reported
  tx_.reset();
}

}  // namespace show
