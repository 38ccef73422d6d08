#pragma once
// The support chat's unread watcher: one task for the whole run that asks the
// service for the unread count and tells the main window. It polls every 10
// seconds; after a failed poll it waits twice as long, at most 120 seconds,
// and one success brings it back to 10. While the streamer is signed out it
// sends nothing.
#include <chrono>
#include <cstdint>

#include <boost/asio/awaitable.hpp>

#include "support_chat/chat.hpp"

namespace shell {
class App;
}

namespace support_chat {

struct Backoff {
  std::chrono::steady_clock::duration first = std::chrono::seconds(10);
  std::chrono::steady_clock::duration most = std::chrono::seconds(120);
};

// The wait after a poll: `first` after a success, else twice `current`
// within `first` and `most`.
std::chrono::steady_clock::duration next_wait(std::chrono::steady_clock::duration current, bool succeeded,
                                              const Backoff& backoff);

// What the watcher reaches beyond the chat; the running studio's waits on a
// timer and emits "support://unread" to "main", tests record both.
class Watcher {
 public:
  virtual ~Watcher() = default;
  virtual boost::asio::awaitable<void> wait(std::chrono::steady_clock::duration interval) = 0;
  virtual void unread(std::uint64_t count) = 0;
};

// Waits, polls and tells, for ever.
boost::asio::awaitable<void> watch(Chat chat, Watcher& watcher, Backoff backoff = {});

// The watcher of the running studio, started once by the set-up step.
boost::asio::awaitable<void> watch(shell::App& app, Backoff backoff = {});

}  // namespace support_chat