#include "shared.hpp"

#include <algorithm>
#include <thread>

namespace show_link::driver {
namespace {

constexpr auto kFullQueuePoll = std::chrono::milliseconds(5);

}  // namespace

bool Shared::sleep_unless_stopped(std::chrono::nanoseconds duration, std::chrono::nanoseconds check) {
  const auto until = std::chrono::steady_clock::now() + duration;
  std::unique_lock lock(stop_mutex_);
  for (;;) {
    if (stop_) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= until) return true;
    stopped_.wait_until(lock, std::min(until, now + check));
  }
}

void emit(EventQueue& events, const Shared& shared, const Event& event) {
  for (;;) {
    switch (events.try_send(event)) {
      case base::SendResult::Sent:
      case base::SendResult::Closed:
        return;
      case base::SendResult::Full:
        if (shared.stopping()) return;
        std::this_thread::sleep_for(kFullQueuePoll);
    }
  }
}

}  // namespace show_link::driver
