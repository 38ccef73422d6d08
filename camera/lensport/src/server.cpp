#include "lensport/server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <set>
#include <vector>

#include "base/log.hpp"
#include "camcore/protocol.hpp"
#include "camcore/timing.hpp"
#include "lensport/loopback.hpp"
#include "lensport/pipewire_output.hpp"
#include "reader_hold.hpp"

namespace lensport {
namespace wire = camcore::wire;
using camcore::PacketSocket;
using camcore::SharedSurface;
using camcore::SurfaceLease;
using Instant = base::Clock::Instant;

namespace {

// A reader holding this many frames gets no new ones until it releases one,
// so that one slow reader cannot empty the rings for everyone.
constexpr std::size_t kMaxHeldPerReader = 3;
// Out of descriptors, the listener stays readable while nothing can be
// accepted: accepting pauses this long instead of spinning.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// Surfaces a writer may have announced at once.
constexpr std::size_t kMaxWriterSurfaces = 32;

struct Timer {
  base::Clock::Duration period;
  Instant next;
};

// Due at once, then every `perFrame`-th of a frame time on `clock`.
std::optional<Timer> start_timer(base::Clock& clock, long fps, long perFrame) {
  const auto period = std::chrono::duration_cast<base::Clock::Duration>(
      std::chrono::duration<double>(1.0 / static_cast<double>(fps * perFrame)));
  return Timer{period, clock.now()};
}

}  // namespace

struct Server::Connection {
  std::shared_ptr<PacketSocket> socket;
  std::optional<wire::Role> role;
  double accepted = 0;  // when the connection was accepted; the hello is due soon after
  bool closing = false;
  // Writer: its surfaces by the writer's id, and the ids the daemon holds.
  std::map<std::uint64_t, std::shared_ptr<SharedSurface>> surfaces;
  std::set<std::uint64_t> held;
  // Reader: surfaces whose memfd it has, and frames it holds (by daemon
  // identity, with the time each was sent).
  struct Held {
    SurfaceLease surface;
    double since = 0;
  };
  std::set<std::uint64_t> announced;
  std::map<std::uint64_t, Held> lent;
  // Reader: frames taken back because it kept them too long. Until it releases
  // any frame (it reads again) it gets no new ones.
  std::set<std::uint64_t> takenBack;
  bool stalled = false;
};

struct Server::Impl {
  ServerOptions options;
  base::OwnedFd listener;
  base::OwnedFd wake;
  std::map<int, std::shared_ptr<Connection>> connections;
  std::weak_ptr<Connection> sink;
  std::optional<Timer> idleTimer, sinkTimer;
  std::optional<Loopback> loopback;
  std::unique_ptr<PipewireOutput> pipewire;
  std::unique_ptr<Device> device;
  bool stopped = false;
  bool framesArrived = false;
  std::optional<Instant> acceptPausedUntil;
  bool outOfDescriptors = false;  // logged once until an accept succeeds again


  // ---- connections ----

  void accept_clients() {
    while (true) {
      const int fd = accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) pause_accepting(errno);
        return;
      }
      outOfDescriptors = false;
      auto conn = std::make_shared<Connection>();
      conn->accepted = camcore::monotonic_seconds(*options.clock);
      conn->socket = std::make_shared<PacketSocket>(base::OwnedFd(fd));
      const auto uid = conn->socket->peer_uid();
      if (!uid || *uid != geteuid()) {
        base::log(base::LogLevel::error, fmt::format("refused client uid={}", uid ? static_cast<long>(*uid) : -1L));
        continue;  // closed as `conn` goes
      }
      connections.emplace(fd, std::move(conn));
    }
  }

  // Clients wait in the listener's queue meanwhile; the connections the daemon
  // has are served as before.
  void pause_accepting(int error) {
    if (!outOfDescriptors) base::log(base::LogLevel::error, fmt::format("accept paused: {}", std::strerror(error)));
    outOfDescriptors = true;
    acceptPausedUntil = options.clock->now() + kAcceptPause;
  }

  void close_connection(const std::shared_ptr<Connection>& conn, std::string_view why) {
    if (conn->closing) return;
    conn->closing = true;
    conn->socket->shutdown();
    if (!why.empty()) base::log(base::LogLevel::error, fmt::format("client closed: {}", why));
    if (conn->role == wire::Role::source) {
      conn->lent.clear();
      stop_reader();
    } else if (conn->role == wire::Role::sink) {
      if (sink.lock() == conn) {
        device->stopSink();
        sinkTimer.reset();
        sink.reset();
      }
      for (const auto& [id, surface] : conn->surfaces) forget_for_readers(surface->identity());
      conn->surfaces.clear();
    }
  }

  void forget_for_readers(std::uint64_t identity) {
    for (auto& [fd, reader] : connections) {
      if (reader->role != wire::Role::source || !reader->announced.erase(identity)) continue;
      (void)reader->socket->send(wire::Forget{identity});
    }
  }

  void send_or_close(const std::shared_ptr<Connection>& conn, const wire::Message& message) {
    if (auto sent = conn->socket->send(message); !sent) close_connection(conn, {});
  }

  void read_from(const std::shared_ptr<Connection>& conn) {
    while (!conn->closing) {
      auto packet = conn->socket->receive();
      if (!packet) {
        switch (packet.error().status) {
          case camcore::ReceiveStatus::wouldBlock: return;
          case camcore::ReceiveStatus::closed: close_connection(conn, {}); return;
          case camcore::ReceiveStatus::malformed: close_connection(conn, packet.error().text); return;
        }
      }
      handle(conn, std::move(*packet));
    }
  }

  void handle(const std::shared_ptr<Connection>& conn, camcore::Packet packet) {
    auto malformed = [&](std::string_view what) { close_connection(conn, what); };
    auto& m = packet.message;
    if (!conn->role) {
      const auto* hello = std::get_if<wire::Hello>(&m);
      if (!hello) return malformed("first message was not a hello");
      conn->role = hello->role;
      send_or_close(conn, wire::Welcome{static_cast<std::int32_t>(device->activeFormatIndex()),
                                        static_cast<std::uint32_t>(camcore::CamConfig::sinkQueueSize)});
      if (hello->role == wire::Role::source) start_reader();
      if (hello->role == wire::Role::sink) start_writer(conn);
      return;
    }
    if (std::holds_alternative<wire::Query>(m)) {
      const auto counts = device->readerCounts();
      return send_or_close(conn, wire::Properties{static_cast<std::int32_t>(device->activeFormatIndex()),
                                                  static_cast<std::uint64_t>(counts.clients), counts.frames,
                                                  counts.live});
    }
    if (conn->role == wire::Role::source) {
      if (const auto* set = std::get_if<wire::SetFormat>(&m)) return device->setActiveFormatIndex(set->index);
      if (const auto* release = std::get_if<wire::Release>(&m)) {
        if (!conn->lent.erase(release->id) && !conn->takenBack.erase(release->id))
          return malformed("release of a frame the reader does not hold");
        conn->stalled = false;
        return;
      }
    }
    if (conn->role == wire::Role::sink) {
      if (auto* buffer = std::get_if<wire::Buffer>(&m)) return add_writer_surface(conn, *buffer, std::move(packet.fd));
      if (const auto* frame = std::get_if<wire::Frame>(&m)) return writer_frame(conn, *frame);
      if (const auto* forget = std::get_if<wire::Forget>(&m)) {
        auto found = conn->surfaces.find(forget->id);
        if (found == conn->surfaces.end()) return malformed("forget of an unknown surface");
        forget_for_readers(found->second->identity());
        conn->surfaces.erase(found);
        return;
      }
      if (std::holds_alternative<wire::SetFormat>(m)) return;  // a writer cannot change the served format
    }
    malformed(fmt::format("unexpected message type {}", m.index() + 1));
  }

  // ---- sink ----

  void start_writer(const std::shared_ptr<Connection>& conn) {
    // The newest writer replaces an earlier one.
    if (auto earlier = sink.lock()) close_connection(earlier, "replaced by a new writer");
    sink = conn;
    device->startSink();
    sinkTimer = start_timer(*options.clock, device->activeFormat().fps, 3);
  }

  void add_writer_surface(const std::shared_ptr<Connection>& conn, const wire::Buffer& buffer, base::OwnedFd fd) {
    if (conn->surfaces.contains(buffer.id)) return close_connection(conn, "surface announced twice");
    if (conn->surfaces.size() >= kMaxWriterSurfaces) return close_connection(conn, "too many surfaces");
    if (auto error = camcore::FrameValidation::validate(buffer.width, buffer.height, buffer.stride, true)) {
      base::log(base::LogLevel::error, fmt::format("sink frame refused: {} {}x{} stride {}", camcore::frame_error_name(*error),
                                       buffer.width, buffer.height, buffer.stride));
      (void)conn->socket->send(wire::Refused{static_cast<std::int32_t>(*error)});
      return close_connection(conn, {});
    }
    // Mapped read-only: the daemon never draws into a writer's surface.
    auto surface = SharedSurface::import(std::move(fd), buffer.width, buffer.height, buffer.stride, buffer.pixelFormat,
                                         false);
    if (!surface) return close_connection(conn, surface.error());
    conn->surfaces.emplace(buffer.id, std::shared_ptr<SharedSurface>(std::move(*surface)));
  }

  void writer_frame(const std::shared_ptr<Connection>& conn, const wire::Frame& frame) {
    auto found = conn->surfaces.find(frame.id);
    if (found == conn->surfaces.end()) return close_connection(conn, "frame in an unknown surface");
    if (conn->held.contains(frame.id)) return close_connection(conn, "frame in a surface the camera still holds");
    if (sink.lock() != conn) return;
    conn->held.insert(frame.id);
    const std::weak_ptr<Connection> weak = conn;
    const auto id = frame.id;
    SinkSample sample{
        camcore::lease_with_release(found->second,
                                    [weak, id] {
                                      if (auto c = weak.lock()) {
                                        c->held.erase(id);
                                        if (!c->closing) (void)c->socket->send(wire::Release{id});
                                      }
                                    }),
        frame.timeNs == 0 ? std::nullopt : std::optional<double>(static_cast<double>(frame.timeNs) / 1e9),
        [weak, id] {
          if (auto c = weak.lock(); c && !c->closing) (void)c->socket->send(wire::Taken{id});
        }};
    if (device->enqueue(sample)) {
      framesArrived = true;
    } else {
      // The writer overfilled the queue: the frame is refused as a full queue refuses it.
      sample.taken();
    }
  }

  // ---- source ----

  void start_reader() {
    device->startSource();
    if (!idleTimer) idleTimer = start_timer(*options.clock, device->activeFormat().fps, 1);
  }

  void stop_reader() {
    device->stopSource();
    if (device->sourceClients() == 0) idleTimer.reset();
  }

  void broadcast(const SurfaceLease& surface, double at) {
    const auto timeNs = static_cast<std::uint64_t>(std::llround(std::max(at, 0.0) * 1e9));
    const auto identity = surface->identity();
    std::vector<std::shared_ptr<Connection>> failed;
    for (auto& [fd, reader] : connections) {
      if (reader->role != wire::Role::source || reader->closing || reader->stalled) continue;
      if (reader->lent.size() >= kMaxHeldPerReader || reader->lent.contains(identity) ||
          reader->takenBack.contains(identity))
        continue;
      if (!reader->announced.contains(identity)) {
        // Readers get a read-only descriptor of the same memory.
        base::OwnedFd readOnly(::open(fmt::format("/proc/self/fd/{}", surface->fd()).c_str(), O_RDONLY | O_CLOEXEC));
        if (!readOnly) continue;
        const wire::Buffer buffer{identity, static_cast<std::uint32_t>(surface->width()),
                                  static_cast<std::uint32_t>(surface->height()),
                                  static_cast<std::uint32_t>(surface->stride()), surface->pixelFormat()};
        if (auto sent = reader->socket->send(buffer, readOnly.get()); !sent) {
          if (sent.error() != "would block") failed.push_back(reader);
          continue;
        }
        reader->announced.insert(identity);
      }
      if (auto sent = reader->socket->send(wire::Frame{identity, timeNs}); !sent) {
        if (sent.error() != "would block") failed.push_back(reader);
        continue;
      }
      reader->lent.emplace(identity, Connection::Held{surface, camcore::monotonic_seconds(*options.clock)});
    }
    // A failed send (other than a full socket) means the reader has gone.
    for (const auto& reader : failed) close_connection(reader, {});
    if (loopback) loopback->write(*surface);
    if (pipewire) pipewire->write(surface, at);
  }

  // ---- loop ----

  void fire_timers() {
    const auto now = options.clock->now();
    auto due = [&](std::optional<Timer>& timer) {
      if (!timer || timer->next > now) return false;
      timer->next += timer->period;
      if (timer->next < now) timer->next = now + timer->period;  // missed ticks are not made up
      return true;
    };
    if (due(sinkTimer)) device->consume();
    if (due(idleTimer)) device->idleTick();
  }

  // The frames a reader kept too long go back to their rings (the writer's
  // or the daemon's); the reader is told, and skips frames until it reads again.
  void take_back_held_frames(double now) {
    const double limit = kReaderHoldFrameTimes / static_cast<double>(device->activeFormat().fps);
    for (auto& [fd, reader] : connections) {
      if (reader->role != wire::Role::source || reader->closing) continue;
      for (auto held = reader->lent.begin(); held != reader->lent.end();) {
        if (now - held->second.since < limit) {
          ++held;
          continue;
        }
        (void)reader->socket->send(wire::Release{held->first});
        reader->takenBack.insert(held->first);
        reader->stalled = true;
        held = reader->lent.erase(held);
      }
    }
  }

  void close_silent_clients(double now) {
    const double helloSeconds = std::chrono::duration<double>(options.helloWait).count();
    for (auto& [fd, conn] : connections)
      if (!conn->role && !conn->closing && now - conn->accepted >= helloSeconds) close_connection(conn, "no hello in time");
  }

  void reap_closed() {
    std::erase_if(connections, [](const auto& entry) { return entry.second->closing; });
  }
};

std::expected<std::unique_ptr<Server>, std::string> Server::open(ServerOptions options) {
  if (auto dir = camcore::check_private_dir(options.dir, true); !dir) return std::unexpected(dir.error());
  auto impl = std::make_unique<Impl>();
  auto listener = camcore::listen_at(camcore::socket_path(options.dir));
  if (!listener) return std::unexpected(listener.error());
  impl->listener = std::move(*listener);
  impl->wake = base::OwnedFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!impl->wake) return std::unexpected(std::string("eventfd failed"));
  impl->options = std::move(options);
  Impl* raw = impl.get();
  impl->device = std::make_unique<Device>(DeviceOptions{
      raw->options.clock, raw->options.standbyCard,
      [raw](const SurfaceLease& surface, double at) { raw->broadcast(surface, at); }});
  if (impl->options.useLoopback) {
    impl->loopback = Loopback::open();
    // The loopback device is a reader that never leaves.
    if (impl->loopback) impl->start_reader();
  }
  if (impl->options.pipewireRemote) {
    // All PipeWire consumers together count as one reader while they stream.
    impl->pipewire = std::make_unique<PipewireOutput>(PipewireOptions{
        *impl->options.pipewireRemote, [raw](bool streaming) { streaming ? raw->start_reader() : raw->stop_reader(); },
        impl->options.clock, impl->options.pipewireRetry});
  }
  auto server = std::unique_ptr<Server>(new Server(std::move(impl)));
  server->socketPath_ = camcore::socket_path(server->impl_->options.dir);
  return server;
}

Server::Server(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Server::~Server() {
  // Leases call back into connections; let them go before the device.
  for (auto& [fd, conn] : impl_->connections) conn->lent.clear();
  impl_->pipewire.reset();
  impl_->device.reset();
  impl_->connections.clear();
  unlink(socketPath_.c_str());
}

void Server::stop() {
  const std::uint64_t one = 1;
  [[maybe_unused]] auto written = ::write(impl_->wake.get(), &one, sizeof(one));
}

void Server::run() {
  while (runOnce(std::chrono::seconds(1))) {
  }
}

bool Server::runOnce(std::chrono::milliseconds maxWait) {
  auto& d = *impl_;
  if (d.stopped) return false;
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(maxWait);
  // The timers run on the daemon's clock, the poll's wait in real time: a
  // clock a test holds still is read again within a timer's period, and what
  // the test's move of the time made due is served then.
  const Instant started = d.options.clock->now();
  auto wake_by = [&](Instant at) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(at - started);
    wait = std::min(wait, std::max(left, std::chrono::milliseconds(0)));
  };
  for (const auto* timer : {&d.sinkTimer, &d.idleTimer})
    if (*timer) wake_by((*timer)->next);
  if (d.acceptPausedUntil && started >= *d.acceptPausedUntil) d.acceptPausedUntil.reset();
  if (d.acceptPausedUntil) wake_by(*d.acceptPausedUntil);
  // A negative descriptor is left out of the poll: the listener while paused.
  std::vector<pollfd> fds{{d.wake.get(), POLLIN, 0},
                          {d.acceptPausedUntil ? -1 : d.listener.get(), POLLIN, 0},
                          {d.pipewire ? d.pipewire->fd() : -1, POLLIN, 0}};
  std::vector<std::shared_ptr<Connection>> polled;
  for (auto& [fd, conn] : d.connections) {
    fds.push_back({fd, POLLIN, 0});
    polled.push_back(conn);
  }
  const int ready = poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
  if (ready < 0 && errno != EINTR) {
    base::log(base::LogLevel::error, fmt::format("poll failed: {}", std::strerror(errno)));
    return false;
  }
  if (ready > 0) {
    if (fds[0].revents) {
      d.stopped = true;
      return false;
    }
    if (fds[1].revents) d.accept_clients();
    if (fds[2].revents) d.pipewire->dispatch();
    for (std::size_t i = 0; i < polled.size(); ++i)
      if (fds[i + 3].revents) d.read_from(polled[i]);
    // Frames are taken as soon as they arrive; the sink timer only catches
    // what this misses.
    if (d.framesArrived) {
      d.framesArrived = false;
      d.device->consume();
    }
  }
  d.fire_timers();
  const double now = camcore::monotonic_seconds(*d.options.clock);
  d.take_back_held_frames(now);
  d.close_silent_clients(now);
  d.reap_closed();
  return true;
}

}  // namespace lensport
