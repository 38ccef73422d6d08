#pragma once
// Sleeping on a Clock from a coroutine of the asynchronous runtime, so that a
// task's ticks, deadlines and back-off follow a held clock in its tests.
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "base/clock.hpp"

namespace base {

// Resumes once `clock`'s time reaches `at`; a per-operation cancellation ends
// the wait early, without an error. On the system's clock this is a timer of
// the runtime (whose time is that clock's); any other clock is slept on by a
// thread of the wait's own, for as long as the wait lasts.
boost::asio::awaitable<void> sleep_until(std::shared_ptr<Clock> clock, Clock::Instant at);

}  // namespace base
