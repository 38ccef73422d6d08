/*
 * Delivers an event by trying again every 5 ms while the queue is full. The stop check follows a
 * failed try, so a stopping client still delivers when there is room.
 */
#include "shared.hpp"

#include <thread>

namespace show_link::driver {
namespace {

constexpr auto kFullQueuePoll = std::chrono::milliseconds(5);

}  // namespace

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
