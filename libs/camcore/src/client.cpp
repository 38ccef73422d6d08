/*
 * Both ends of a camera connection, seen from the client: a writer that pushes frames to the
 * daemon, a reader that receives them, and a one-shot status query. Each opens with the same
 * handshake, after which one packet socket carries everything, and state changes only when a pump
 * drains it. Pixels travel in shared surfaces: a Buffer message announces a surface under an id,
 * and later Frame messages name just the id. A surface stays lent out until a Release for it comes
 * back, so both sides must keep their id tables in step with the messages.
 */
#include "camcore/client.hpp"

#include <cstring>
#include <fmt/format.h>

namespace camcore {
namespace {

// Upper bound on the surfaces the daemon has been told of at one time. When a 33rd distinct
// surface is pushed, the 32 known ones are forgotten and the new one starts a fresh set.
constexpr std::size_t kMaxAnnounced = 32;

// Waits for the socket within the deadline; false once the deadline passed.
bool wait_within(const PacketSocket& socket, const Deadline& deadline) {
  // Waits in steps of the deadline's choosing, so the deadline is looked at again between two
  // waits. One that has already passed gives false without touching the socket.
  while (!deadline.passed())
    if (socket.wait_readable(deadline.step())) return true;
  return false;
}

// The socket is shared because a reader's outstanding frames hold it as well, to send their
// Release.
struct Session {
  std::shared_ptr<PacketSocket> socket;
  wire::Welcome welcome;
};

// Connects, says hello in `role` and waits for the daemon's welcome, all
// within the deadline. A daemon that refuses the peer closes the connection
// without one.
std::expected<Session, std::string> open_session(const std::filesystem::path& socket, wire::Role role,
                                                 const Deadline& deadline) {
  // The directory is checked before connecting, so nothing is sent to a socket whose directory
  // fails the check.
  if (auto dir = check_private_dir(socket.parent_path(), false); !dir) return std::unexpected(dir.error());
  auto connected = PacketSocket::connect(socket, deadline);
  if (!connected) return std::unexpected(connected.error());
  auto shared = std::make_shared<PacketSocket>(std::move(*connected));
  if (auto sent = shared->send(wire::Hello{role}); !sent) return std::unexpected(sent.error());
  // Reads first and waits only when nothing is there. The welcome must be the first message; a
  // different one ends the attempt.
  while (true) {
    auto packet = shared->receive();
    if (packet) {
      if (const auto* welcome = std::get_if<wire::Welcome>(&packet->message)) return Session{shared, *welcome};
      return std::unexpected(std::string("camera answered without a welcome"));
    }
    if (packet.error().status != ReceiveStatus::wouldBlock)
      return std::unexpected("camera refused the connection: " + packet.error().text);
    if (!wait_within(*shared, deadline)) return std::unexpected(std::string("camera did not answer"));
  }
}

// Positional: the order here has to match the field order of CameraProperties.
CameraProperties from_wire(const wire::Properties& p) { return {p.activeFormatIndex, p.clients, p.frames, p.live}; }

}  // namespace

std::string CameraProperties::readersText() const { return fmt::format("{} {} {}", clients, frames, live); }

std::expected<std::filesystem::path, std::string> default_socket() {
  const auto dir = camera_dir();
  if (auto ok = check_private_dir(dir, false); !ok) return std::unexpected(ok.error());
  return socket_path(dir);
}

// One deadline covers connecting, the handshake and the answer together, and the stop token
// travels inside it. The connection lasts only for this call.
std::expected<CameraProperties, std::string> query_properties(const std::filesystem::path& socket,
                                                              std::chrono::milliseconds timeout, std::stop_token stop) {
  const Deadline deadline(timeout, std::move(stop));
  auto session = open_session(socket, wire::Role::control, deadline);
  if (!session) return std::unexpected(session.error());
  if (auto sent = session->socket->send(wire::Query{}); !sent) return std::unexpected(sent.error());
  while (true) {
    auto packet = session->socket->receive();
    if (packet) {
      if (const auto* props = std::get_if<wire::Properties>(&packet->message)) return from_wire(*props);
      // Other messages may come ahead of the answer and are skipped, where the handshake would
      // treat them as an error.
      continue;
    }
    if (packet.error().status != ReceiveStatus::wouldBlock) return std::unexpected(packet.error().text);
    if (!wait_within(*session->socket, deadline)) return std::unexpected(std::string("camera did not answer"));
  }
}

// ---- writer ----

std::expected<SinkWriter, std::string> SinkWriter::connect(const std::filesystem::path& socket,
                                                          std::chrono::milliseconds timeout) {
  auto session = open_session(socket, wire::Role::sink, Deadline(timeout));
  if (!session) return std::unexpected(session.error());
  // The welcome supplies the queue size that push compares against, so the limit is the daemon's
  // and not a constant here.
  return SinkWriter(session->socket, session->welcome.sinkQueueSize, session->welcome.activeFormatIndex);
}

// Applies whatever the daemon has sent, without waiting. Taken and Release are separate steps:
// after one push and its Taken, queued_ is back to 0, but the surface stays in inFlight_ until its
// Release.
void SinkWriter::pump() {
  bool ending = false;
  while (!closed_) {
    auto packet = socket_->receive();
    if (!packet) {
      // After a close has been seen, an empty socket no longer means that more may come, so
      // wouldBlock then falls through and marks the connection closed.
      if (packet.error().status == ReceiveStatus::wouldBlock && !ending) return;
      // A reset is reported ahead of what the daemon sent last (its refusal,
      // say): read on once before taking the connection as gone.
      if (packet.error().status == ReceiveStatus::closed && !ending) {
        ending = true;
        continue;
      }
      closed_ = true;
      // The daemon is gone: nothing it held is held any longer.
      inFlight_.clear();
      queued_ = 0;
      return;
    }
    std::visit(
        [&](const auto& m) {
          using T = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<T, wire::Taken>) {
            // The guard keeps a surplus Taken from driving the count below zero, which would let
            // push exceed the capacity.
            if (queued_ > 0) --queued_;
          } else if constexpr (std::is_same_v<T, wire::Release>) {
            inFlight_.erase(m.id);
          } else if constexpr (std::is_same_v<T, wire::Refused>) {
            // Kept rather than reported here, so that a push after the connection has closed can
            // name the reason.
            refused_ = m.code;
          } else if constexpr (std::is_same_v<T, wire::Welcome>) {
            activeFormat_ = m.activeFormatIndex;
          }
        },
        packet->message);
  }
}

bool SinkWriter::connected() {
  pump();
  return !closed_;
}

long SinkWriter::queueCount() {
  pump();
  return queued_;
}

// Send failures are ignored and the set is cleared regardless. Every surface pushed afterwards is
// announced again before its frame.
void SinkWriter::forget_announced() {
  for (const auto id : announced_) (void)socket_->send(wire::Forget{id});
  announced_.clear();
}

// One ring serves one picture size. A change of size makes a new ring and forgets the announced
// surfaces first; surfaces still in flight keep their leases in inFlight_. If the ring can't be
// made, ring_ stays empty and the next call tries again.
std::optional<SurfaceLease> SinkWriter::acquire(long width, long height) {
  pump();
  if (!ring_ || ring_->width() != width || ring_->height() != height) {
    forget_announced();
    ring_ = SurfaceRing::make(width, height);
    if (!ring_) return std::nullopt;
  }
  return ring_->acquire();
}

// Sends one frame without waiting for room. With a capacity_ of 2, a third push before any Taken
// returns dropped, which is a normal result and not an error. Pumping first lets a Taken or
// Release that has already arrived count for this push.
std::expected<Push, PushError> SinkWriter::push(SurfaceLease surface, std::uint64_t timeNs) {
  pump();
  // Prefers the daemon's own refusal: a stored code of -3 becomes "frame refused: badSize". Codes
  // without a known name fall back to the general message.
  auto lost = [&]() -> PushError {
    if (refused_) {
      if (auto error = frame_error_from_raw(*refused_))
        return {*refused_, fmt::format("frame refused: {}", frame_error_name(*error))};
    }
    return {-6, "camera closed the connection"};
  };
  if (closed_) return std::unexpected(lost());
  if (!surface) return std::unexpected(PushError{static_cast<std::int32_t>(FrameError::nullPointer), "no surface"});
  if (queued_ >= capacity_) return Push::dropped;
  const auto id = surface->identity();
  // Sending it again would give one id two frames in flight, while inFlight_ holds one lease per
  // id.
  if (inFlight_.contains(id)) return std::unexpected(PushError{-6, "surface is still held by the camera"});
  auto failed = [&](const std::string& text) -> std::expected<Push, PushError> {
    // The exact text decides here: a full socket costs only this frame, while every other send
    // error closes the writer for good.
    if (text == "would block") return Push::dropped;
    closed_ = true;
    return std::unexpected(PushError{-6, text});
  };
  if (!announced_.contains(id)) {
    if (announced_.size() >= kMaxAnnounced) forget_announced();
    const wire::Buffer buffer{id, static_cast<std::uint32_t>(surface->width()),
                              static_cast<std::uint32_t>(surface->height()),
                              static_cast<std::uint32_t>(surface->stride()), surface->pixelFormat()};
    // The announcement must precede the first frame with this id, since it alone carries the
    // descriptor and the layout. If the frame after it is dropped, the id remains announced and
    // the next push sends just the frame.
    if (auto sent = socket_->send(buffer, surface->fd()); !sent) return failed(sent.error());
    announced_.insert(id);
  }
  if (auto sent = socket_->send(wire::Frame{id, timeNs}); !sent) return failed(sent.error());
  // Stored only once the frame was sent. Holding the lease here keeps the surface reserved while
  // the daemon may read it.
  inFlight_.emplace(id, std::move(surface));
  ++queued_;
  return Push::queued;
}

// Copies the caller's pixels into a ring surface and pushes that. Validation comes first because
// the copies below rely on its ranges. The caller's buffer must hold height * stride bytes, the
// padding of the last row included.
std::expected<Push, PushError> SinkWriter::pushBytes(const std::uint8_t* pixels, long width, long height, long stride,
                                                     std::uint64_t timeNs) {
  if (auto error = FrameValidation::validate(width, height, stride, pixels != nullptr))
    return std::unexpected(
        PushError{static_cast<std::int32_t>(*error), fmt::format("frame refused: {}", frame_error_name(*error))});
  pump();
  // Checked before copying, so a full queue costs no copy. A closed connection is not turned into
  // a drop here, so that push can report it.
  if (!closed_ && queued_ >= capacity_) return Push::dropped;
  auto surface = acquire(width, height);
  // Every surface is still held: the camera is behind, so this frame is dropped.
  if (!surface) return Push::dropped;
  auto& target = **surface;
  // Only the visible part of a row: 1278 pixels make 5112 bytes, whatever padding either stride
  // adds.
  const auto rowBytes = static_cast<std::size_t>(width * 4);
  if (stride == target.stride()) {
    std::memcpy(target.data(), pixels, static_cast<std::size_t>(FrameValidation::byteCount(height, stride)));
  } else {
    for (long r = 0; r < height; ++r) std::memcpy(target.data() + r * target.stride(), pixels + r * stride, rowBytes);
  }
  return push(std::move(*surface), timeNs);
}

// ---- reader ----

std::expected<SourceReader, std::string> SourceReader::connect(const std::filesystem::path& socket,
                                                              std::chrono::milliseconds timeout) {
  auto session = open_session(socket, wire::Role::source, Deadline(timeout));
  if (!session) return std::unexpected(session.error());
  return SourceReader(session->socket);
}

// Returns once the request is sent; no answer is awaited, so success does not mean that the format
// has changed.
std::expected<void, std::string> SourceReader::setFormat(long index) {
  return socket_->send(wire::SetFormat{static_cast<std::int32_t>(index)});
}

// Drains the socket until it would block. Each new frame replaces the one not yet handed out, so a
// slow caller gets the newest picture and not a backlog. State gathered before an error stays
// usable, which next and properties rely on.
std::expected<void, std::string> SourceReader::pump() {
  while (true) {
    auto packet = socket_->receive();
    if (!packet) {
      if (packet.error().status == ReceiveStatus::wouldBlock) return {};
      return std::unexpected("camera connection ended: " + packet.error().text);
    }
    if (auto* buffer = std::get_if<wire::Buffer>(&packet->message)) {
      auto surface = SharedSurface::import(std::move(packet->fd), buffer->width, buffer->height, buffer->stride,
                                           buffer->pixelFormat, false);
      if (!surface) return std::unexpected(surface.error());
      surfaces_[buffer->id] = std::shared_ptr<SharedSurface>(std::move(*surface));
    } else if (auto* frame = std::get_if<wire::Frame>(&packet->message)) {
      auto found = surfaces_.find(frame->id);
      if (found == surfaces_.end()) return std::unexpected(fmt::format("frame in unknown surface {}", frame->id));
      // The lease's callback owns this object and releases_ only observes it, so the entry does
      // not keep a finished frame alive.
      auto release = std::make_shared<ReleaseOnce>(socket_, frame->id);
      releases_[frame->id] = release;
      newest_ = ReceivedFrame{lease_with_release(found->second, [release] { (*release)(); }), frame->timeNs};
      newestId_ = frame->id;
    } else if (auto* takenBack = std::get_if<wire::Release>(&packet->message)) {
      // The daemon took the frame back: this reader kept it too long. One not
      // handed out yet is dropped; either way the daemon hears that this
      // reader reads again.
      if (newest_ && newestId_ == takenBack->id) newest_.reset();
      if (auto found = releases_.find(takenBack->id); found != releases_.end()) {
        // The lock fails if the lease is already gone. If it is still held, Release goes out now
        // and the lease's own callback later sends nothing.
        if (auto release = found->second.lock()) (*release)();
        releases_.erase(found);
      }
    } else if (auto* forget = std::get_if<wire::Forget>(&packet->message)) {
      surfaces_.erase(forget->id);
      releases_.erase(forget->id);
    } else if (auto* props = std::get_if<wire::Properties>(&packet->message)) {
      properties_ = from_wire(*props);
    }
  }
}

// The exchange returns the old flag, so only the first of several calls sends. The daemon gets one
// Release per frame, whether the lease ends or the frame is taken back first.
void SourceReader::ReleaseOnce::operator()() {
  if (!sent.exchange(true)) (void)socket->send(wire::Release{id});
}

// A timeout gives an empty optional, not an error. Even a timeout of zero pumps once, so a frame
// already waiting is found.
std::expected<std::optional<ReceivedFrame>, std::string> SourceReader::next(std::chrono::milliseconds timeout) {
  const Deadline deadline(timeout);
  while (true) {
    auto pumped = pump();
    // Looked at before the pump's error: a frame that arrived just ahead of the connection's end
    // is still delivered, and a later call reports the end.
    if (newest_) {
      auto frame = std::move(newest_);
      // Moving from an optional leaves it engaged, so without this the next call would return an
      // emptied frame.
      newest_.reset();
      return frame;
    }
    if (!pumped) return std::unexpected(pumped.error());
    if (!wait_within(*socket_, deadline)) return std::nullopt;
  }
}

std::expected<CameraProperties, std::string> SourceReader::properties(std::chrono::milliseconds timeout) {
  // Drops an earlier answer, which would otherwise end the loop at once with old numbers. Frames
  // that arrive during the wait stay in newest_ for next.
  properties_.reset();
  if (auto sent = socket_->send(wire::Query{}); !sent) return std::unexpected(sent.error());
  const Deadline deadline(timeout);
  while (true) {
    auto pumped = pump();
    if (properties_) return *properties_;
    if (!pumped) return std::unexpected(pumped.error());
    if (!wait_within(*socket_, deadline)) return std::unexpected(std::string("camera did not answer"));
  }
}

}  // namespace camcore
