// One WebSocket session with the speech service inside a captions run.
#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "abort_on_drop.hpp"
#include "base/clock_await.hpp"
#include "base/first_of.hpp"
#include "live_captions/audio.hpp"
#include "live_captions/ws/frame.hpp"
#include "reader_results.hpp"
#include "run.hpp"

namespace live_captions {

namespace asio = boost::asio;

namespace {

constexpr std::uint32_t kServiceRate = 16000;
constexpr std::size_t kMaxAudioFrame = 65536;
// No audio or keep-alive frame for this long: send a keep-alive.
constexpr std::chrono::seconds kKeepAliveAfter{5};
// How long the closing waits for the service after the end of audio.
constexpr std::chrono::seconds kClosingLimit{5};
constexpr std::string_view kKeepAlive = R"({"type":"keepalive"})";
constexpr std::array<std::uint8_t, 2> kCloseNormal = {0x03, 0xE8};  // 1000, big-endian

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Reads replies until the session is gone or the connection fails.
asio::awaitable<void> read_replies(ws::Reader reader, std::shared_ptr<ReaderResults> results,
                                   std::shared_ptr<asio::cancellation_signal> /*kept alive while reading*/) {
  // A failure is pushed like a message, so the session sees it before the loop ends. `failed` is
  // worked out before the move because `next` may not be inspected afterwards.
  for (;;) {
    ReaderResult next = co_await reader.next();
    const bool failed = !next.has_value();
    if (!co_await results->push(std::move(next)) || failed) break;
  }
  results->reader_done();
}

// The first tick comes at once; a late tick is followed by the next one a
// full period later instead of a burst of missed ones.
class Ticker {
 public:
  Ticker(base::Clock::Instant start, std::chrono::milliseconds period) : next_(start), period_(period) {}
  base::Clock::Instant next() const { return next_; }
  // With a period of 100 ms and a tick due at 1000, ticking at 1030 sets the next to 1100, which
  // keeps the rhythm; ticking at 1250 sets it to 1350.
  void ticked(base::Clock::Instant now) { next_ = now >= next_ + period_ ? now + period_ : next_ + period_; }

 private:
  base::Clock::Instant next_;
  std::chrono::milliseconds period_;
};

enum class Event : std::uint8_t { Tick, Stop, Deadline, Reply };

}  // namespace

// Sends the configuration, then loops over ticks, stop requests, the closing deadline and replies
// until one of them ends the session. The returned kind tells run() whether to finish, fetch
// another key or reconnect. A failed send while streaming means Reconnect; once the closing has
// begun, most endings report what started it.
asio::awaitable<SessionEnd> Run::session(std::shared_ptr<ws::Io> io) {
  base::Clock& clock = *config.clock;
  if (sessions > 0) drain_source();  // audio captured while reconnecting is dropped
  // Computed after the drain, so the position includes the dropped audio: 96000 samples at 48000
  // Hz give 2000 ms. The lower bound of 1 avoids a division by zero.
  const std::uint64_t audio_ms = samples_read * 1000 / std::max<std::uint32_t>(source->sample_rate(), 1);
  if (config.replay) config.replay->try_send(replay::SessionMarker{clock.wall_ms(), audio_ms});
  if (assembler.restart(audio_ms, clock.wall_ms())) publish();
  ++sessions;

  auto [reader, writer] = ws::split(std::move(io));
  // The configuration has to be the first message, ahead of any audio, because it tells the
  // service how to read the bytes that follow.
  if (!co_await writer.send(ws::opcode::kText, bytes_of(soniox::config_json(config.options))))
    co_return SessionEnd{SessionEndKind::Reconnect};

  const auto strand = co_await asio::this_coro::executor;
  auto results = std::make_shared<ReaderResults>(strand);
  struct SessionGone {
    ReaderResults& results;
    ~SessionGone() { results.session_done(); }
  } session_gone{*results};
  // Declared after session_gone and therefore destroyed before it. The task shares ownership of
  // the queue, so the queue stays valid for as long as the task holds it.
  const AbortOnDrop reader_task(strand, [&reader, results](std::shared_ptr<asio::cancellation_signal> signal) {
    return read_replies(std::move(reader), results, std::move(signal));
  });
  status(Status::live());

  audio::Resampler resampler(source->sample_rate(), kServiceRate);
  Ticker ticker(clock.now(), config.tick);
  base::Clock::Instant last_sent = clock.now();
  // Empty while streaming. Once set, the session is closing: ticks and stop requests are no longer
  // looked at, but replies still are, so the last captions can arrive.
  std::optional<base::Clock::Instant> deadline;
  bool stopping = false;
  const auto closing_end = [&] { return SessionEnd{stopping ? SessionEndKind::StopDone : SessionEndKind::SourceDone}; };
  const auto send_close = [&]() -> asio::awaitable<void> { co_await writer.send(ws::opcode::kClose, kCloseNormal); };
  // Starts the closing: the empty end-of-audio text, then up to kClosingLimit for the service.
  const auto start_closing = [&]() -> asio::awaitable<bool> {
    if (!co_await writer.send(ws::opcode::kText, {})) co_return false;
    deadline = clock.now() + kClosingLimit;
    co_return true;
  };

  for (;;) {
    // The ready events, looked at in a random order so none starves the others.
    std::array<Event, 3> ready{};
    std::size_t count = 0;
    const base::Clock::Instant now = clock.now();
    // Leaving these two out after the closing has begun also keeps start_closing() from running
    // twice and moving the deadline.
    if (!deadline) {
      if (now >= ticker.next()) ready[count++] = Event::Tick;
      if (stop.has_changed() || stop.closed()) ready[count++] = Event::Stop;
    } else if (now >= *deadline) {
      ready[count++] = Event::Deadline;
    }
    if (results->ready()) ready[count++] = Event::Reply;
    if (count == 0) {
      if (deadline) {
        co_await base::first_of(base::sleep_until(config.clock, *deadline), results->wait());
      } else {
        co_await base::first_of(base::sleep_until(config.clock, ticker.next()), results->wait(),
                                stop.async_changed(asio::use_awaitable));
      }
      continue;
    }
    // An event that is not picked stays ready for the next round. With a tick and a reply both
    // waiting, each has an even chance.
    const Event event = ready[std::uniform_int_distribution<std::size_t>(0, count - 1)(fairness)];

    switch (event) {
      case Event::Tick: {
        ticker.ticked(now);
        read_source();
        resampled.clear();
        resampler.run(samples, resampled);
        pcm.clear();
        audio::to_pcm_s16le(resampled, pcm);
        // 150000 bytes go out as frames of 65536, 65536 and 18928. The limit is even, so no 16-bit
        // sample is split between frames. With no audio nothing is sent and last_sent stays put,
        // which lets the keep-alive below fall due.
        for (std::size_t at = 0; at < pcm.size(); at += kMaxAudioFrame) {
          const std::size_t size = std::min(kMaxAudioFrame, pcm.size() - at);
          if (!co_await writer.send(ws::opcode::kBinary, std::span(pcm).subspan(at, size)))
            co_return SessionEnd{SessionEndKind::Reconnect};
          last_sent = clock.now();
        }
        // Looked at only after the sends above, because the read that reports the end may also
        // have delivered the last samples.
        if (source_ended) {
          if (!co_await start_closing()) co_return SessionEnd{SessionEndKind::SourceDone};
        } else if (clock.now() - last_sent >= kKeepAliveAfter) {
          if (!co_await writer.send(ws::opcode::kText, bytes_of(kKeepAlive)))
            co_return SessionEnd{SessionEndKind::Reconnect};
          last_sent = clock.now();
        }
        break;
      }
      case Event::Stop:
        stop.latest();  // seen
        stopping = true;
        // If the end-of-audio text cannot be sent there is no closing to wait for, and
        // reconnecting would go against the stop, so this counts as done.
        if (!co_await start_closing()) co_return SessionEnd{SessionEndKind::StopDone};
        break;
      case Event::Deadline:
        co_await send_close();
        co_return closing_end();
      case Event::Reply: {
        std::optional<ReaderResult> result = results->pop();
        // Three cases end the session alike: the reader is gone with the queue empty, the read
        // failed, or the service sent a close. During the closing that is the expected finish;
        // before it, the connection was lost.
        if (!result || !*result || std::holds_alternative<ws::Close>(**result)) {
          co_return deadline ? closing_end() : SessionEnd{SessionEndKind::Reconnect};
        }
        if (const auto* ping = std::get_if<ws::Ping>(&**result)) {
          if (!co_await writer.send(ws::opcode::kPong, ping->payload)) co_return SessionEnd{SessionEndKind::Reconnect};
          break;
        }
        const auto* text = std::get_if<ws::Text>(&**result);
        if (!text) break;  // binary and pong replies mean nothing here
        // Recorded before parsing, so the replay also holds texts that parse() rejects. The lambda
        // puts off copying the text until record() knows there is a replay.
        record([&] { return text->text; });
        const auto reply = soniox::parse(text->text);
        if (!reply) break;
        if (reply->error_code) {
          co_await send_close();
          // An error during the closing does not change the outcome: the run was ending anyway, so
          // it must neither reconnect nor report a service error.
          if (deadline) co_return closing_end();
          const std::uint16_t code = *reply->error_code;
          if (code == 400 || code == 402) co_return SessionEnd{SessionEndKind::Fatal, code};
          if (code == 401 || code == 403) co_return SessionEnd{SessionEndKind::KeyRejected};
          co_return SessionEnd{SessionEndKind::Reconnect};
        }
        if (assembler.apply(*reply, clock.wall_ms())) publish();
        // Checked after apply(), so the captions carried by the final reply are published before
        // the close. A finish nobody asked for leads to a reconnect.
        if (reply->finished) {
          co_await send_close();
          co_return deadline ? closing_end() : SessionEnd{SessionEndKind::Reconnect};
        }
        break;
      }
    }
  }
}

}  // namespace live_captions
