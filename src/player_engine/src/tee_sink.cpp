/*
 * Passes each pushed frame to a frame sender as well as to the camera sink. `wrap` adds this layer
 * only when the environment switch is on and a sender is running; otherwise the sink comes back as
 * it was. `SharedSender` starts the sender at the first request and gives the same one to later
 * callers.
 */
#include "player_engine/sink/tee_sink.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/text.hpp"
#include "profile/profile.hpp"

namespace player_engine::zqlink_tap {
namespace {

bool valid(const char* value) { return value != nullptr && base::is_valid_utf8(value); }

}  // namespace

void SharedSender::set_start(SenderStart start) {
  std::lock_guard lock(mutex_);
  start_ = std::move(start);
}

std::shared_ptr<FrameSender> SharedSender::get() {
  std::lock_guard lock(mutex_);
  if (!tried_) {
    // Set before the attempt, so a failed start is logged once and not repeated, and later calls
    // return null. The lock is held meanwhile, so a second caller waits for the outcome.
    tried_ = true;
    if (auto started = start_(profile::instance_name())) sender_ = std::move(*started);
    else base::log_error(fmt::format("zqlink: not started ({}); camera output only", started.error()));
  }
  return sender_;
}

// Unset, invalid UTF-8, empty, `0` and `false` in any letter case mean off. Other text means on,
// even `no`.
bool enabled(const char* value) {
  if (!valid(value)) return false;
  std::string text(value);
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return !text.empty() && text != "0" && text != "false";
}

TeeSink::TeeSink(SinkPtr inner, std::shared_ptr<FrameSender> sender, std::shared_ptr<base::Clock> clock)
    : inner_(std::move(inner)), sender_(std::move(sender)), clock_(std::move(clock)), start_(clock_->now()) {}

SinkPtr TeeSink::wrap(SinkPtr sink, std::shared_ptr<SharedSender> sender) {
  return wrap_with(std::move(sink), std::getenv("ZQLINK_ENABLE"), [&sender] { return sender->get(); },
                   base::system_clock());
}

SinkPtr TeeSink::wrap_with(SinkPtr sink, const char* enable_value,
                           const std::function<std::shared_ptr<FrameSender>()>& sender, std::shared_ptr<base::Clock> clock) {
  if (!enabled(enable_value)) return sink;
  std::shared_ptr<FrameSender> running = sender();
  if (!running) return sink;
  return std::make_unique<TeeSink>(std::move(sink), std::move(running), std::move(clock));
}

std::expected<void, std::string> TeeSink::push(const vcam_core::SinkFrame& frame) {
  const auto stamp = static_cast<std::uint64_t>(clock_->since(start_).count() / 100);
  sender_->send(frame.format == vcam_core::PixelFormat::Bgra, frame.width, frame.height, stamp, frame.data);
  // The caller sees the result of the camera sink alone; the sender has already been given the
  // frame by then.
  return inner_->push(frame);
}

}  // namespace player_engine::zqlink_tap
