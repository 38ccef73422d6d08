#pragma once
// The single entry through which every live input reaches the show, and the
// show's state shared with the stage link.
//
// Locks: the sender, beats and pose are never held two at once; `feed_hands`
// releases POSE before it feeds, and the stage link releases BEATS before it
// feeds.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "base/channel.hpp"
#include "show_link/msg/msg.hpp"
#include "showdirector/types.hpp"

namespace shell {
class App;
}

namespace show {

// The show channel: unbounded, many feeders, read by the show thread only.
using Channel = base::Channel<showdirector::types::Event>;

// A feeder's end of the show channel; copies share the channel.
class Sender {
 public:
  explicit Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {}
  // Never waits; false once the show thread has ended.
  bool send(showdirector::types::Event event) const {
    return channel_->try_send(std::move(event)) == base::SendResult::Sent;
  }

 private:
  std::shared_ptr<Channel> channel_;
};

// A value behind a lock of its own; `with` runs a function on it under the lock.
template <typename T>
class Guarded {
 public:
  constexpr Guarded() = default;
  template <typename F>
  decltype(auto) with(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(value_);
  }

 private:
  std::mutex mutex_;
  T value_{};
};

// Whether the show follows the stage's beats: off while no show runs; on,
// waiting for a first bar; on, following from a previous bar.
enum class BeatMode : std::uint8_t { Off, Waiting, Following };

struct BeatState {
  BeatMode mode = BeatMode::Off;
  std::uint32_t last_bar = 0;
  float tempo = 0;          // beats per minute; 0 while no tempo has come
  bool beats_seen = false;  // per-beat messages have come from the stage
};

// Hands one message to the linked stage; the error text when none is linked.
using StageSend = std::function<std::expected<void, std::string>(const show_link::msg::Msg&)>;

// The hands feed: off while no show runs, empty before the show's first
// reading, else the frame time of the last reading that became an event.
struct PoseOff {};
struct PoseEmpty {};
using Pose = std::variant<PoseOff, PoseEmpty, std::chrono::steady_clock::time_point>;

// One studio's way into its show, and the show's state shared with the
// stage link. Kept with the app's state (`feed_of`); the entries that run
// without the app (the stage link, the compose thread's hands) are handed it
// when they are wired at start-up.
struct Feed {
  // True exactly while a sender is installed; read without a lock as a fast exit.
  std::atomic<bool> on{false};
  // The stage link's beat-follow state; `set_feed` resets it.
  Guarded<BeatState> beats;
  // The stage sound level: smoothed, an atomic copy of its bits, and the
  // milliseconds of clock_ms at its last update plus 1 (0 = never). The stage
  // link writes and reads them; the show itself does not use them.
  Guarded<float> level;
  std::atomic<std::uint32_t> level_bits{0};
  std::atomic<std::uint64_t> level_at{0};

  Guarded<std::optional<Sender>> sender;
  Guarded<Pose> pose;
  Guarded<StageSend> stage_send;
};
std::shared_ptr<Feed> feed_of(shell::App& app);

// Queues one event for the show thread without waiting. False, and the event
// is dropped, when no show runs or its thread has ended.
bool feed(Feed& show, showdirector::types::Event event);

// Installs a started show's sender (show on: beats waiting, hands feed
// empty, the stage is asked for beats) or removes it (show off: the stage is
// told the show wants no more beats). The previous sender is released.
void set_feed(Feed& show, std::optional<Sender> sender);

// Turns one hand reading of a composed camera frame into a hands event with
// the larger level (a NaN level loses), at most one per frame time stamp, and
// only while a show runs.
void feed_hands(Feed& show, float a, float b, std::chrono::steady_clock::time_point frame_time);

// Installs the stage link's sender, used by `set_feed` for the "want" message.
// Until one is installed (or after an empty one), messages go nowhere.
void install_stage_send(Feed& show, StageSend send);

}  // namespace show
