/*
 * Runs the local frame receiver. Receiver::start makes a token and a loopback listener, then
 * starts an accept thread that gives each admitted socket its own thread running serve. The
 * connections are listed under connections_mutex_ and counted in live_. Shutting down follows a
 * fixed order of stop flag, listener, accept thread, connections, so none can be added after the
 * rest were told to end. Service starts one receiver at the first request for its address and
 * holds it until stop.
 */
#include "phonecam/sink.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "base/hex.hpp"
#include "base/thread.hpp"
#include "serve.hpp"

namespace phonecam::sink {

// Shared by the receiver's list and the thread's lambda, so it lasts until both have let go.
struct Receiver::Connection {
  base::OwnedFd fd;  // empty once closed; guarded by the receiver's connections_mutex_
  std::thread thread;
  bool done = false;  // guarded by the receiver's connections_mutex_
};

namespace {

constexpr std::size_t kTokenBytes = 16;

std::optional<std::string> fresh_token() {
  std::array<std::uint8_t, kTokenBytes> bytes{};
  for (std::size_t filled = 0; filled < bytes.size();) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    filled += static_cast<std::size_t>(got);
  }
  return base::hex_text(bytes);
}

// A listener on 127.0.0.1 at a port the system picks, and that port.
std::optional<std::pair<base::OwnedFd, std::uint16_t>> listen_on_loopback() {
  base::OwnedFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) return std::nullopt;
  const int fd = listener.get();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  // The port is still 0 here, which asks the system to choose. getsockname then writes the chosen
  // one into `address`, in network byte order.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return std::nullopt;
  }
  return std::pair{std::move(listener), ntohs(address.sin_port)};
}

}  // namespace

std::unique_ptr<Receiver> Receiver::start(std::shared_ptr<player_pool::phone::PhoneSlot> slot, Limits limits) {
  auto token = fresh_token();
  if (!token) return nullptr;
  auto listener = listen_on_loopback();
  if (!listener) return nullptr;
  const std::string url = "http://127.0.0.1:" + std::to_string(listener->second) + "/frame?t=" + *token;
  std::unique_ptr<Receiver> receiver(
      new Receiver(std::move(listener->first), std::move(*token), url, limits, std::move(slot)));
  // The thread holds a plain pointer to the receiver, which works because the destructor joins it
  // before the members go.
  auto thread = base::spawn_thread("phonecam-sink", [r = receiver.get()] { r->accept_loop(); });
  if (!thread) return nullptr;  // the destructor closes the listener
  receiver->accept_thread_ = std::move(*thread);
  return receiver;
}

Receiver::Receiver(base::OwnedFd listener, std::string token, std::string url, Limits limits,
                   std::shared_ptr<player_pool::phone::PhoneSlot> slot)
    : listener_(std::move(listener)), token_(std::move(token)), url_(std::move(url)), limits_(limits),
      slot_(std::move(slot)) {}

Receiver::~Receiver() {
  // The flag has to be set before the shutdown: accept then fails at once, and the loop must find
  // the flag to leave instead of trying again.
  stop_.request_stop();
  // Wakes the accept thread from accept, and every connection from its read.
  ::shutdown(listener_.get(), SHUT_RDWR);
  if (accept_thread_.joinable()) accept_thread_.join();
  {
    // The lock keeps a connection thread from closing its descriptor between the test and the
    // shutdown, when the number could already belong to something else.
    std::lock_guard lock(connections_mutex_);
    for (const auto& connection : connections_)
      if (connection->fd) ::shutdown(connection->fd.get(), SHUT_RDWR);
  }
  reap(true);
}

void Receiver::accept_loop() {
  while (!stop_.stop_requested()) {
    base::OwnedFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    // Ended threads are joined here, after the next accept, so they may wait unjoined while no
    // client comes.
    reap(false);
    if (!fd) {
      // A shut-down listener keeps failing at once; any other error is passing.
      if (stop_.stop_requested()) return;
      continue;
    }
    admit(std::move(fd));
  }
}

void Receiver::admit(base::OwnedFd fd) {
  // fetch_add gives the count before this socket. With a limit of 4, the fifth sees 4, takes its
  // count back and is closed as `fd` goes out of scope.
  if (live_.fetch_add(1) >= kMostConnections || stop_.stop_requested()) {
    live_.fetch_sub(1);
    return;
  }
  auto connection = std::make_shared<Connection>();
  connection->fd = std::move(fd);
  // Held until the connection is in the list. A thread that finishes at once waits for this lock
  // before it marks itself done.
  std::lock_guard lock(connections_mutex_);
  auto thread = base::spawn_thread("phonecam-conn", [this, connection] {
    serve(connection->fd.get(), token_, limits_, *slot_);
    // Closed here, at once, so that the client sees the end of a refused request.
    std::lock_guard lock(connections_mutex_);
    connection->fd.reset();
    connection->done = true;
    live_.fetch_sub(1);
  });
  if (!thread) {
    live_.fetch_sub(1);
    return;
  }
  connection->thread = std::move(*thread);
  connections_.push_back(std::move(connection));
}

// Joins the connection threads that ended (every one when `all`).
void Receiver::reap(bool all) {
  std::list<std::shared_ptr<Connection>> ended;
  {
    std::lock_guard lock(connections_mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
      if (all || (*it)->done) {
        ended.push_back(std::move(*it));
        it = connections_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Joined without the lock, because a connection thread needs that lock for its last steps and
  // the two would wait for each other.
  for (const auto& connection : ended) connection->thread.join();
}

std::optional<std::string> Service::url(const std::shared_ptr<player_pool::phone::PhoneSlot>& slot) {
  std::lock_guard lock(mutex_);
  // One try only. After a failed start or a stop the result stays nullopt, and the slot of the
  // first call is the one in use, whatever later calls pass.
  if (!tried_) {
    tried_ = true;
    receiver_ = Receiver::start(slot);
  }
  if (!receiver_) return std::nullopt;
  return receiver_->url();
}

void Service::stop() {
  std::unique_ptr<Receiver> receiver;
  {
    std::lock_guard lock(mutex_);
    // The receiver is moved out and destroyed after the lock is released, as its destructor waits
    // for threads and would hold up callers of url.
    receiver = std::move(receiver_);
  }
}

}  // namespace phonecam::sink
