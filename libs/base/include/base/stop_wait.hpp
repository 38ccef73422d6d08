#pragma once
// A thread's timed wait that its stop request cuts short: the one way a
// stoppable thread sleeps between passes.
#include <chrono>
#include <stop_token>

namespace base {

// Waits `duration`, returning early when `stop` is requested (or already
// was); false when a stop was requested. Any thread; no shared state.
bool wait_unless_stopped(std::stop_token stop, std::chrono::nanoseconds duration);

}  // namespace base
