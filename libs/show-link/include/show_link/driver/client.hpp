#pragma once
// The show link client: keeps one connection to a Stage show machine alive
// for as long as it runs. Each round it asks for ranked targets, dials the
// first 16 in parallel, handshakes the best that answers (XX without a pinned
// key, IK against it), sends the studio's hello first, then carries messages
// both ways with keep-alives until the connection fails; then it backs off
// and dials again. It pins the key of the first Stage that says hello on a
// connection made without one, and fills in the round trip of acks to cues.
//
//   auto client = Client::start(std::move(config));
//   auto events = client.take_events();
//   ... events.recv_timeout(...) -> Connected, Message, Disconnected ...
//   client.send(msg::Msg{msg::Cue{.id = "strobe", .seq = 1}});
//   client.stop();   // does not wait
//   client.join();   // outside the owner's own locks
//
// Threads: the dial thread "stagelink-dial" runs the rounds and the whole
// connection; each connection has a reader "stagelink-read"; unnamed connect
// threads dial single targets. All of them end before `join` returns. Every
// method may be called from any thread.
#include <memory>
#include <optional>
#include <thread>

#include "show_link/crypto/key.hpp"
#include "show_link/driver/config.hpp"
#include "show_link/driver/event.hpp"
#include "show_link/msg/msg.hpp"
#include "show_link/net/address.hpp"

namespace show_link::driver {

class Shared;

class Client {
 public:
  // Starts the dial thread and returns at once. When the thread cannot be
  // started the client never connects and its event queue is closed.
  static Client start(ClientConfig config);

  Client(Client&&) noexcept;
  Client& operator=(Client&&) noexcept;
  // Stops the client and waits for its threads.
  ~Client();

  // Queues `message` for the current connection; false when there is none,
  // it is closing, or 256 messages already wait. Never blocks on the network.
  bool send(msg::Msg message);
  // The event queue's receiving end; later calls get one on which nothing arrives.
  Events take_events();
  // Ends the client: a connection gets `Disconnected`, a back-off ends within
  // 50 ms, a dial round when its connects and handshakes finish. Does not wait.
  void stop();
  // Waits for the dial thread, which joins every thread it started. During a
  // round this may wait out the handshake's 5-second time-outs.
  void join();

  // The Stage key pinned so far.
  std::optional<crypto::Key> pinned() const;
  // The address of the current or last connection.
  std::optional<net::Address> peer_addr() const;

 private:
  Client(std::shared_ptr<Shared> shared, std::shared_ptr<EventQueue> events);

  std::shared_ptr<Shared> shared_;
  std::optional<Events> events_;
  std::thread dial_;
};

}  // namespace show_link::driver
