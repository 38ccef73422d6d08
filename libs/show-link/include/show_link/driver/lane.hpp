#pragma once
// A connection's lane: the one queue from which its dial thread takes work,
// filled by the owner's sends, the reader thread's frames and stop requests.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "base/channel.hpp"
#include "show_link/msg/msg.hpp"

namespace show_link::driver {

inline constexpr std::size_t kLaneCapacity = 256;  // sends and frames waiting per lane

namespace input {
// A frame the reader read, unopened, with the instant it was read.
struct Frame {
  std::vector<std::uint8_t> payload;
  std::chrono::steady_clock::time_point read_at;
};
struct Send {
  msg::Msg message;
};
struct Stop {};
struct Closed {};  // the reader's read failed
}  // namespace input

using Input = std::variant<input::Frame, input::Send, input::Stop, input::Closed>;

class Lane {
 public:
  explicit Lane(std::chrono::milliseconds reader_poll = std::chrono::milliseconds(1)) : reader_poll_(reader_poll) {}

  // Queues a message to seal and send; false when the lane is closed or
  // already holds 256 sends and frames. Never blocks.
  bool send(msg::Msg message);
  // Queues a received frame. While the lane is full it waits, polling every
  // reader_poll, and gives up (false) as soon as the lane is closed.
  bool frame(std::vector<std::uint8_t> payload, std::chrono::steady_clock::time_point read_at);
  void stop();
  void reader_closed();

  // Marks the connection ended: nothing more is queued.
  void close() { closed_ = true; }
  bool closed() const { return closed_; }

  // For the dial thread: the next input within `wait`.
  std::optional<Input> take(std::chrono::nanoseconds wait);

 private:
  base::Channel<Input> inputs_{};
  std::atomic<std::size_t> queued_{0};  // sends and frames queued, not yet taken
  std::atomic<bool> closed_{false};
  std::chrono::milliseconds reader_poll_;
};

}  // namespace show_link::driver
