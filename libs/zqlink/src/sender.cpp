/*
 * Listens on a TCP port, runs one thread per accepted client and offers each frame to the channels
 * of the listed receivers. The accept thread, the client threads and the sender share one
 * ClientList: its mutex guards the open descriptors and the channels, and a separate counter
 * limits how many clients run. Stopping goes in a fixed order: the accept thread ends first, so
 * that no client can be added, then the clients are woken and joined.
 */
#include "zqlink/sender.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "base/log.hpp"
#include "base/owned_fd.hpp"
#include "base/thread.hpp"
#include "frame_pool.hpp"

namespace zqlink::sender {
namespace {

std::expected<base::OwnedFd, std::string> bind_listener() {
  // Non-blocking because a connection that poll reported may be gone by the time of accept4, which
  // would then block without watching the wake descriptor.
  base::OwnedFd fd(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = 0;  // the system picks a free port
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (!fd || bind(fd.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 || listen(fd.get(), SOMAXCONN) != 0)
    return std::unexpected(std::string("bind ZQLink listener"));
  return fd;
}

std::expected<std::uint16_t, std::string> port_of(int listener) {
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
    return std::unexpected(fmt::format("listener address: {}", std::strerror(errno)));
  return ntohs(bound.sin_port);
}

// The client thread's body; it counts itself among the active ones while it runs.
void run_client(int fd, ClientList& clients) {
  {
    show_link::net::Socket connection(fd);
    if (auto served = serve_client(connection, clients); !served)
      base::log_error(fmt::format("zqlink: client ended ({})", served.error()));
    // Forgotten before it closes, so that stopping never touches a reused number.
    std::lock_guard lock(clients.mutex);
    clients.open.erase(fd);
  }
  // Counted down after the scope above has closed the socket, so a freed place never still holds
  // its descriptor.
  clients.active.fetch_sub(1);
}

void serve(base::OwnedFd connection, const std::shared_ptr<ClientList>& clients) {
  // Returning closes the connection without a reply. Only the accept thread adds to the count, so
  // it cannot grow between this check and the increment below.
  if (clients->active.load() >= kMaxClients) return;
  const int fd = connection.get();
  {
    std::lock_guard lock(clients->mutex);
    // Listed before the thread exists: a client that ended at once would otherwise erase its
    // number first, and the late insert would leave a stale one for stop() to shut down.
    clients->open.insert(fd);
  }
  clients->active.fetch_add(1);
  auto started = clients->threads.spawn("zqlink-client", [fd, clients] { run_client(fd, *clients); });
  if (started) {
    (void)connection.release();  // the client thread's socket closes it
    return;
  }
  // No thread took the socket, so the count and the listing are undone; `connection` still owns
  // the descriptor and closes it on return.
  clients->active.fetch_sub(1);
  std::lock_guard lock(clients->mutex);
  clients->open.erase(fd);
}

}  // namespace

void accept_loop(int listener, int wake, const std::shared_ptr<ClientList>& clients) {
  for (;;) {
    pollfd fds[] = {{listener, POLLIN, 0}, {wake, POLLIN, 0}};
    // A poll interrupted by a signal fails too and is simply repeated.
    if (poll(fds, 2, -1) < 0) continue;
    // Looked at before the listener, so a connection that arrives together with the wake-up is not
    // accepted.
    if (fds[1].revents) return;
    // Accepted sockets block: the client threads rely on the time-outs.
    base::OwnedFd connection(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection) continue;  // the connection went away, or resources ran short
    serve(std::move(connection), clients);
  }
}

std::expected<std::shared_ptr<ZqlinkSender>, std::string> ZqlinkSender::start(const std::string& instance_name,
                                                                               Options options) {
  std::shared_ptr<ZqlinkSender> sender(new ZqlinkSender());
  sender->clients_ = std::make_shared<ClientList>(options.io_timeout);
  sender->pool_ = std::make_shared<FramePool>();
  auto listener = bind_listener();
  if (!listener) return std::unexpected(listener.error());
  const auto port = port_of(listener->get());
  if (!port) return std::unexpected(port.error());
  sender->listener_ = std::move(*listener);
  sender->port_ = *port;

  auto advert = discovery::Advert::start(instance_name, *port, {{"v", "1"}}, options.daemon);
  if (advert) sender->advert_.emplace(std::move(*advert));
  else base::log_error(fmt::format("zqlink: mDNS advertise failed ({}); USB/manual still works", advert.error()));

  // On failure the advert is withdrawn as the sender goes.
  const auto spawn_failed = std::unexpected(std::string("spawn ZQLink accept thread"));
  sender->wake_.reset(eventfd(0, EFD_CLOEXEC));
  if (!sender->wake_) return spawn_failed;
  // The thread gets bare descriptors and a share of the list, not the sender: a share of the
  // sender would keep it alive, and its destructor, which stops this thread, would never run. The
  // descriptors stay open because stop() joins before closing them.
  auto accepting = base::spawn_thread("zqlink-accept", [listener = sender->listener_.get(), wake = sender->wake_.get(),
                                                        clients = sender->clients_] { accept_loop(listener, wake, clients); });
  if (!accepting) return spawn_failed;
  sender->accept_thread_ = std::move(*accepting);
  return sender;
}

ZqlinkSender::~ZqlinkSender() { stop(); }

void ZqlinkSender::send(std::uint8_t format, std::uint32_t width, std::uint32_t height, std::uint64_t timestamp,
                        std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(clients_->mutex);
  // Leaves before the pool copies anything, so a frame without receivers costs no read of its
  // pixels.
  if (clients_->senders.empty()) return;
  const auto frame =
      pool_->make({format, width, height, timestamp, static_cast<std::uint32_t>(bytes.size())}, bytes);
  // All channels share the one copy. Only a closed channel is removed; a receiver that cannot take
  // this frame for another reason stays listed for the next.
  std::erase_if(clients_->senders, [&](const std::shared_ptr<FrameChannel>& channel) {
    return channel->try_send(frame) == base::SendResult::Closed;
  });
}

std::size_t ZqlinkSender::receivers() const {
  std::lock_guard lock(clients_->mutex);
  return clients_->senders.size();
}

void ZqlinkSender::stop() {
  // A second call does nothing, so the destructor may follow an explicit stop(). After a failed
  // start() there may be no thread to join, hence the joinable() test.
  std::call_once(stopped_, [this] {
    if (accept_thread_.joinable()) {
      // An eventfd takes an eight-byte integer; adding one makes it readable and ends the poll.
      const std::uint64_t one = 1;
      (void)write(wake_.get(), &one, sizeof one);
      accept_thread_.join();
    }
    listener_.reset();
    {
      std::lock_guard lock(clients_->mutex);
      clients_->closed = true;
      // Shut down, not closed: this wakes a thread blocked on the socket, while the descriptor
      // still belongs to that thread.
      for (const int fd : clients_->open) shutdown(fd, SHUT_RDWR);
      for (const auto& channel : clients_->senders) channel->close();
      clients_->senders.clear();
    }
    advert_.reset();
    // Outside the lock, since each client thread needs the mutex to take itself off the list
    // before it can end.
    clients_->threads.join_all();
  });
}

}  // namespace zqlink::sender
