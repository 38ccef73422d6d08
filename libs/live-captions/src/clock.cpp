/*
 * Supplies the real clock, with steady time for instants and sleeps, which wall clock changes do
 * not move, and wall time in milliseconds.
 */
#include "live_captions/clock.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "live_captions/client.hpp"

namespace live_captions {

namespace {

namespace asio = boost::asio;

class SystemClock final : public Clock {
 public:
  Instant now() const override { return std::chrono::steady_clock::now(); }
  std::uint64_t wall_ms() const override { return client::now_ms(); }
  asio::awaitable<void> sleep_until(Instant at) const override {
    asio::steady_timer timer(co_await asio::this_coro::executor, at);
    // The error comes back as a value and is ignored, so a cancelled wait returns early instead of
    // throwing.
    co_await timer.async_wait(asio::as_tuple(asio::use_awaitable));
  }
};

}  // namespace

std::shared_ptr<const Clock> system_clock() {
  return std::make_shared<const SystemClock>();
}

}  // namespace live_captions
