#pragma once
// What the link client reports to its owner, on one bounded queue.
#include <chrono>
#include <memory>
#include <optional>
#include <variant>

#include "base/channel.hpp"
#include "show_link/crypto/key.hpp"
#include "show_link/msg/msg.hpp"

namespace show_link::driver {

inline constexpr std::size_t kEventQueue = 1024;

// A connection is up and the studio's hello is queued on it.
struct Connected {
  crypto::Key remote{};  // the Stage's static key
  bool fresh = false;    // the handshake ran XX: no key was pinned
  friend bool operator==(const Connected&, const Connected&) = default;
};
// A message the Stage sent.
struct Message {
  msg::Msg message{};
  crypto::Key remote{};
  friend bool operator==(const Message&, const Message&) = default;
};
// A connection that sent `Connected` has ended; each `Connected` has one.
struct Disconnected {
  crypto::Key remote{};
  friend bool operator==(const Disconnected&, const Disconnected&) = default;
};

using Event = std::variant<Connected, Message, Disconnected>;
using EventQueue = base::Channel<Event>;

// The owner's end of the event queue. Dropping it closes the queue: the
// client then drops its events instead of waiting for room.
class Events {
 public:
  explicit Events(std::shared_ptr<EventQueue> queue) : queue_(std::move(queue)) {}
  Events(Events&&) = default;
  Events& operator=(Events&& other) noexcept {
    if (this != &other) {
      if (queue_) queue_->close();
      queue_ = std::move(other.queue_);
    }
    return *this;
  }
  ~Events() {
    if (queue_) queue_->close();
  }

  std::optional<Event> try_recv() { return queue_->try_recv(); }
  // None when the time ran out, or when the client has ended and all was taken.
  template <typename Rep, typename Period>
  std::optional<Event> recv_timeout(std::chrono::duration<Rep, Period> timeout) {
    return queue_->recv_timeout(timeout);
  }
  // Events waiting to be taken (at most 1024: then the client waits for room).
  std::size_t size() const { return queue_->size(); }
  // True once the client has ended and every event was taken.
  bool finished() const { return queue_->closed() && queue_->size() == 0; }

 private:
  std::shared_ptr<EventQueue> queue_;
};

}  // namespace show_link::driver
