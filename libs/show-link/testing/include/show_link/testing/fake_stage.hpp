#pragma once
// A test Stage show machine on loopback: a TCP listener that answers the
// studio's link handshake as the Noise responder with its own static key (XX
// for mode byte 1, IK for mode byte 2), then speaks as its script says and
// records what the studio sent. One connection at a time; a dropped one is
// followed by the next accept.
//
//   FakeStage stage({.static_secret = stage_key});
//   ... dial stage.address() ...
//   ASSERT_TRUE(stage.wait_until([](const auto& seen) { return !seen.empty() && seen[0].hello(); }));
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "base/owned_fd.hpp"
#include "show_link/crypto/key.hpp"
#include "show_link/msg/msg.hpp"
#include "show_link/net/address.hpp"
#include "show_link/noise/handshake_state.hpp"
#include "test_support/hang_wait.hpp"

namespace show_link::testing {

struct StageScript {
  crypto::Key static_secret{};
  // The handshake: the payload of message 2, and faults to answer with.
  std::vector<std::uint8_t> handshake_payload{};
  std::optional<noise::Pattern> answer_pattern{};       // the other pattern than the mode byte names
  std::optional<std::vector<std::uint8_t>> prologue{};  // a prologue other than "stagelink-v1" + mode
  bool silent_handshake = false;                        // read frame 1, never answer it

  // After the handshake.
  std::optional<std::uint32_t> hello_v = 1;                   // say hello with this "v"; none says nothing
  std::vector<msg::Msg> after_hello{};                        // clock, fire, status, catalogue ... sent right after
  std::optional<std::chrono::milliseconds> ack_cues_after{};  // acknowledge each cue this long after it
  std::optional<std::chrono::milliseconds> keep_alive_every = std::chrono::milliseconds(200);  // none: silent
  std::optional<std::chrono::milliseconds> drop_after{};  // end the connection this long after the handshake
};

// What the Stage saw of one connection.
struct SeenConnection {
  std::uint8_t mode = 0;                   // the first byte of frame 1
  std::vector<std::size_t> frame_sizes{};  // payload sizes of every frame received, handshake included
  bool handshaken = false;
  std::optional<crypto::Key> studio_key{};  // the studio's static key, once handshaken
  std::vector<msg::Msg> messages{};         // opened messages, in order
  std::vector<std::chrono::steady_clock::time_point> message_times{};
  std::vector<std::chrono::steady_clock::time_point> keep_alives{};  // when empty plaintexts arrived
  bool ended = false;

  bool hello() const { return !messages.empty() && std::holds_alternative<msg::Hello>(messages.front().body); }
};

class FakeStage {
 public:
  using Seen = std::vector<SeenConnection>;

  // Listens on 127.0.0.1 at `port`; 0 lets the system pick one.
  explicit FakeStage(StageScript script, std::uint16_t port = 0);
  ~FakeStage();  // stops the Stage and joins its thread
  FakeStage(const FakeStage&) = delete;
  FakeStage& operator=(const FakeStage&) = delete;

  net::Address address() const { return address_; }
  const crypto::Key& public_key() const { return public_key_; }

  // Connections accepted from now on follow `script`.
  void set_script(StageScript script);
  // Seals `message` to the current connection (dropped when there is none).
  void send(msg::Msg message);
  // Ends the current connection.
  void drop();

  Seen seen() const;
  // Waits until `condition` holds on what was seen, at most `timeout`.
  bool wait_until(const std::function<bool(const Seen&)>& condition,
                  std::chrono::milliseconds timeout = test_support::kHangWait) const;

 private:
  void run();
  void serve(int fd);
  // Applies `change` to the newest connection's record and wakes the waiters.
  void record(const std::function<void(SeenConnection&)>& change);
  // True once the test stops the Stage or drops the connection; clears the drop.
  bool leaving();

  crypto::Key public_key_{};
  net::Address address_{};
  base::OwnedFd listener_;
  base::OwnedFd wake_;  // an eventfd: new outgoing work, or stop

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  StageScript script_;
  Seen seen_{};
  std::vector<msg::Msg> outbox_{};
  int connection_ = -1;  // the connection being served, shut down to stop
  bool drop_ = false;
  std::stop_source stop_;  // asked under the mutex
  std::thread thread_;
};

}  // namespace show_link::testing
