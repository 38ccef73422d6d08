#pragma once
// The frame sender: the studio's finished camera frames, uncompressed, to
// every receiver on the local network that sends the hello. It listens on TCP
// (a port the system picks), announces itself by mDNS and never makes the
// caller of `send` wait: a receiver that falls behind loses frames.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/channel.hpp"
#include "base/owned_fd.hpp"
#include "base/thread_keeper.hpp"
#include "show_link/net/socket.hpp"
#include "zqlink/discovery.hpp"
#include "zqlink/protocol.hpp"

namespace zqlink::sender {

// One frame shared by every receiver, freed once the last has written or dropped it.
struct FrameMsg {
  protocol::FrameHeader header;
  std::vector<std::uint8_t> bytes;
};
using SharedFrame = std::shared_ptr<const FrameMsg>;
using FrameChannel = base::Channel<SharedFrame>;

class FramePool;

// At most this many receivers are served at once.
inline constexpr int kMaxClients = 8;

// The receivers being served, shared by the sender, the accept thread and the
// client threads.
struct ClientList {
  explicit ClientList(std::chrono::milliseconds io_timeout) : io_timeout(io_timeout) {}

  // Socket reads and writes give up after this long.
  const std::chrono::milliseconds io_timeout;
  // Client threads while they run.
  std::atomic<int> active{0};
  base::ThreadKeeper threads;

  std::mutex mutex;
  // Each streaming receiver's channel (capacity 1), in the order they came.
  std::vector<std::shared_ptr<FrameChannel>> senders;
  // The sockets of the client threads, so that stopping can wake them.
  std::set<int> open;
  // Set when the sender stops: no receiver is added after it.
  bool closed = false;
};

struct Options {
  std::chrono::milliseconds io_timeout{5000};
  discovery::Daemon daemon = discovery::default_daemon;
};

class ZqlinkSender {
 public:
  // Listens on 0.0.0.0 at a free port, advertises it (an advert that cannot
  // start is logged and the sender runs without it) and starts accepting.
  // Fails with "bind ZQLink listener", the listener's address error, or
  // "spawn ZQLink accept thread".
  static std::expected<std::shared_ptr<ZqlinkSender>, std::string> start(const std::string& instance_name,
                                                                        Options options = {});
  ~ZqlinkSender();
  ZqlinkSender(const ZqlinkSender&) = delete;
  ZqlinkSender& operator=(const ZqlinkSender&) = delete;

  // Offers one frame to every streaming receiver without waiting: the bytes
  // are copied once, and only when a receiver is connected; a receiver whose
  // last frame is still waiting skips this one; a receiver that ended is
  // dropped.
  void send(std::uint8_t format, std::uint32_t width, std::uint32_t height, std::uint64_t timestamp,
            std::span<const std::uint8_t> bytes);

  std::uint16_t port() const { return port_; }
  // Receivers on the list (greeted, and not dropped by a `send` yet).
  std::size_t receivers() const;

  // Closes the listener, shuts the receivers' sockets down, closes their
  // channels, withdraws the advert and joins every thread. Later calls do
  // nothing.
  void stop();

 private:
  ZqlinkSender() = default;

  std::uint16_t port_ = 0;
  std::shared_ptr<ClientList> clients_;
  std::shared_ptr<FramePool> pool_;
  std::optional<discovery::Advert> advert_;
  base::OwnedFd listener_;
  base::OwnedFd wake_;  // an eventfd that ends the accept loop
  std::thread accept_thread_;
  std::once_flag stopped_;
};

// The accept thread's body: serves each connection on a "zqlink-client"
// thread until `wake` becomes readable. Connections beyond kMaxClients are
// closed without a reply.
void accept_loop(int listener, int wake, const std::shared_ptr<ClientList>& clients);

// One receiver: the hello, the reply, then every frame its channel brings
// until the channel closes (a normal end) or a write fails.
std::expected<void, std::string> serve_client(show_link::net::Socket& connection, ClientList& clients);

}  // namespace zqlink::sender
