/*
 * Runs captions as a loop: get a key, connect, hold one session, then end the run or pause and try
 * again. The sample count and source_ended outlive the sessions, so a new session knows how far
 * the audio has come and whether any is left. A refused key is invalidated before the next round
 * asks the provider again. The ways out of the loop each send a final status first.
 */
#include "run.hpp"

#include <algorithm>
#include <limits>

#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/clock_await.hpp"
#include "base/first_of.hpp"

namespace live_captions {

namespace asio = boost::asio;

namespace {

// A broken connection that had lasted this long starts the back-off afresh.
constexpr std::chrono::seconds kLongAttempt{30};

// retry_base × 2^min(attempt − 1, 16), saturating, then at most retry_max.
std::chrono::milliseconds retry_pause(const Config& config, std::uint32_t attempt) {
  const auto base = static_cast<std::uint64_t>(std::max<std::int64_t>(config.retry_base.count(), 0));
  const std::uint32_t exponent = std::min<std::uint32_t>(attempt == 0 ? 0 : attempt - 1, 16);
  constexpr auto kLongest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The test comes before the shift, so the shift cannot overflow. A retry_base of 500 ms at
  // attempt 3 has exponent 2 and gives 2000 ms, which retry_max may still shorten.
  const std::uint64_t pause = base > (kLongest >> exponent) ? kLongest : base << exponent;
  return std::min(std::chrono::milliseconds(static_cast<std::int64_t>(pause)), config.retry_max);
}

std::uint64_t whole_ms(std::chrono::milliseconds duration) {
  // A negative duration becomes 0; cast straight to unsigned it would turn into a huge number.
  return static_cast<std::uint64_t>(std::max<std::int64_t>(duration.count(), 0));
}

}  // namespace

void Run::status(Status status) { status_out.send(status); }

void Run::publish() { captions.send(assembler.state()); }

bool Run::stop_requested() { return stop.closed() || stop.latest(); }

asio::awaitable<bool> Run::sleep_or_stop(std::chrono::milliseconds pause) {
  const auto woke = co_await base::first_of(base::sleep_until(config.clock, config.clock->now() + pause),
                                            stop.async_changed(asio::use_awaitable));
  // Index 0 is the clock and index 1 the stop channel, in the order they were passed.
  co_return woke.index() == 1;
}

void Run::read_source() {
  samples.clear();
  if (!source->read(samples)) source_ended = true;
  // Samples that drain_source() throws away are counted too, since session() derives its audio
  // position from this total.
  samples_read += samples.size();
}

void Run::drain_source() {
  read_source();
  samples.clear();
}

asio::awaitable<void> Run::run() {
  std::uint32_t attempt = 0;
  for (;;) {
    if (stop_requested()) break;
    status(Status::connecting());
    const Fetched fetched = co_await keys->get(config.clock->wall_ms());
    if (const auto* wait = std::get_if<FetchedWait>(&fetched)) {
      status(Status::retrying(whole_ms(wait->wait)));
      drain_source();
      if (co_await sleep_or_stop(wait->wait)) break;
      continue;
    }
    if (const auto* refusal = std::get_if<Refusal>(&fetched)) {
      status(Status::ended({*refusal == Refusal::NotEnabled ? EndKind::NotEnabled : EndKind::SignedOut, 0}));
      co_return;
    }
    std::string key = std::get<FetchedKey>(fetched).key;
    // Taken before connecting, so the time spent on the connection counts towards kLongAttempt.
    const base::Clock::Instant attempt_started = config.clock->now();
    auto connected = co_await ws::connect(co_await asio::this_coro::executor, config.endpoint, std::move(key));
    if (connected) {
      const SessionEnd end = co_await session(std::move(*connected));
      switch (end.kind) {
        case SessionEndKind::SourceDone: status(Status::source_ended()); co_return;
        case SessionEndKind::StopDone: status(Status::ended({EndKind::Stopped, 0})); co_return;
        case SessionEndKind::Fatal: status(Status::ended({EndKind::ServiceError, end.code})); co_return;
        case SessionEndKind::KeyRejected: keys->invalidate(); break;
        case SessionEndKind::Reconnect: break;
      }
    } else if (connected.error().kind == ws::WsErrorKind::HttpStatus &&
               (connected.error().status == 401 || connected.error().status == 403)) {
      keys->invalidate();
    }
    // The back-off.
    if (source_ended) {
      // With no audio left a new connection would have nothing to send, so the run ends here even
      // after a failed connect.
      status(Status::source_ended());
      co_return;
    }
    // After three quick failures the next one is attempt 4, but an attempt that lasted 40 s goes
    // back to 1 and so to a pause of retry_base.
    attempt = config.clock->now() - attempt_started >= kLongAttempt ? 1 : attempt + 1;
    const std::chrono::milliseconds pause = retry_pause(config, attempt);
    status(Status::retrying(whole_ms(pause)));
    if (co_await sleep_or_stop(pause)) break;
  }
  status(Status::ended({EndKind::Stopped, 0}));
}

}  // namespace live_captions
