/*
 * Sends a copy of each camera frame to a process-wide frame sender before handing it to the real
 * sink. Wrapping happens only when the environment value enables it and a sender could be started;
 * otherwise the sink comes back unwrapped. The start function has to be set before the first
 * request for the sender, since starting is tried once.
 */
#include "player/engine/sink/tee_sink.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/text.hpp"
#include "profile/profile.hpp"

namespace player::engine::zqlink_tap {
namespace {

bool valid(const char* value) { return value != nullptr && base::is_valid_utf8(value); }

struct SenderState {
  std::mutex mutex;
  SenderStart start = [](const std::string&) -> std::expected<std::shared_ptr<FrameSender>, std::string> {
    return std::unexpected(std::string("the frame sender is not part of this build"));
  };
  // Stays set after a failure too, so a failed start is logged once and later callers get null.
  bool tried = false;
  std::shared_ptr<FrameSender> sender;
};

SenderState& sender_state() {
  static SenderState state;
  return state;
}

}  // namespace

void set_sender_start(SenderStart start) {
  auto& s = sender_state();
  std::lock_guard lock(s.mutex);
  s.start = std::move(start);
}

std::shared_ptr<FrameSender> shared_sender() {
  auto& s = sender_state();
  // Held while the sender starts, so concurrent first callers share one start; the start function
  // must not call back into this function or set_sender_start.
  std::lock_guard lock(s.mutex);
  if (!s.tried) {
    s.tried = true;
    if (auto started = s.start(profile::instance_name())) s.sender = std::move(*started);
    else base::log_error(fmt::format("zqlink: not started ({}); camera output only", started.error()));
  }
  return s.sender;
}

// Unset, invalid UTF-8, empty, "0" and "false" in either case mean off; other text, even "no",
// means on.
bool enabled(const char* value) {
  if (!valid(value)) return false;
  std::string text(value);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return !text.empty() && text != "0" && text != "false";
}

// The start time is read from clock_ because the parameter has been moved from, so clock_ must be
// declared before start_.
TeeSink::TeeSink(SinkPtr inner, std::shared_ptr<FrameSender> sender, std::shared_ptr<base::Clock> clock)
    : inner_(std::move(inner)), sender_(std::move(sender)), clock_(std::move(clock)), start_(clock_->now()) {}

SinkPtr TeeSink::wrap(SinkPtr sink) {
  return wrap_with(std::move(sink), std::getenv("ZQLINK_ENABLE"), shared_sender, base::system_clock());
}

SinkPtr TeeSink::wrap_with(SinkPtr sink, const char* enable_value,
                           const std::function<std::shared_ptr<FrameSender>()>& sender, std::shared_ptr<base::Clock> clock) {
  if (!enabled(enable_value)) return sink;
  // Asked for only after the enable check, so a disabled tap starts no sender.
  std::shared_ptr<FrameSender> running = sender();
  if (!running) return sink;
  return std::make_unique<TeeSink>(std::move(sink), std::move(running), std::move(clock));
}

std::expected<void, std::string> TeeSink::push(const vcam_core::SinkFrame& frame) {
  const auto stamp = static_cast<std::uint64_t>(clock_->since(start_).count() / 100);
  // What the sender does has no bearing on the result: the caller sees the inner sink's alone.
  sender_->send(frame.format == vcam_core::PixelFormat::Bgra, frame.width, frame.height, stamp, frame.data);
  return inner_->push(frame);
}

}  // namespace player::engine::zqlink_tap
