#include "player_engine/clips/ahead.hpp"

#include <fmt/format.h>

#include "base/log.hpp"

namespace player_engine::ahead {
namespace {

void recycle_waiting(vcam_core::VideoDecoder& decoder, Buffers& buffers) {
  while (std::optional<std::vector<std::uint8_t>> bytes = buffers.try_recv()) {
    vcam_core::DecodedFrame frame;
    frame.data = std::move(*bytes);
    decoder.recycle(std::move(frame));
  }
}

}  // namespace

Ahead Ahead::start(base::ThreadKeeper& threads, DecoderPtr decoder, bool looping, bool wait) {
  Ahead ahead;
  ahead.results_ = std::make_shared<Results>(kResultCapacity);
  ahead.buffers_ = std::make_shared<Buffers>();
  ahead.wait_ = wait;
  auto started = threads.spawn(
      "clip decode",
      [decoder = std::move(decoder), looping, results = ahead.results_, buffers = ahead.buffers_]() mutable {
        run(*decoder, looping, *results, *buffers);
        decoder.reset();
      });
  if (!started) {
    base::log_error(fmt::format("clip: no decode thread: {}", started.error()));
    ahead.results_->close();
  }
  return ahead;
}

void Ahead::close() {
  if (results_) results_->close();
  if (buffers_) buffers_->close();
}

void Ahead::give_back(vcam_core::DecodedFrame frame) {
  if (buffers_ && !frame.data.empty()) (void)buffers_->try_send(std::move(frame.data));
}

void run(vcam_core::VideoDecoder& decoder, bool looping, Results& results, Buffers& buffers) {
  std::uint64_t sent_since_rewind = 0;
  for (;;) {
    recycle_waiting(decoder, buffers);
    Decoded decoded = decoder.next_frame();
    const bool error = !decoded.has_value();
    const bool end = decoded.has_value() && !decoded->has_value();
    if (!results.send(std::move(decoded))) break;  // the compose loop let the clip go
    if (error) break;
    if (!end) {
      ++sent_since_rewind;
      continue;
    }
    if (!looping || sent_since_rewind == 0) break;  // a pass without frames would rewind forever
    sent_since_rewind = 0;
    if (auto sought = decoder.seek(0); !sought) {
      (void)results.send(std::unexpected(std::move(sought.error())));
      break;
    }
  }
  results.close();
  // Buffers still lent to the compose loop come back until it lets go.
  while (std::optional<std::vector<std::uint8_t>> bytes = buffers.recv()) {
    vcam_core::DecodedFrame frame;
    frame.data = std::move(*bytes);
    decoder.recycle(std::move(frame));
  }
}

}  // namespace player_engine::ahead
