/*
 * Runs one established connection until it ends. The reader turns socket data into timestamped
 * frames on the Lane; the loop takes frames, outgoing messages and stop requests from that Lane
 * and handles them one by one, so the session and the sequence table are used by the loop alone.
 * Between inputs it checks the idle limit and sends keep-alives. Cues and acks are paired by
 * sequence number to measure delays. When the loop ends, the lane is closed, the socket shut down
 * and Disconnected emitted.
 */
#include "connection.hpp"

#include <limits>
#include <unordered_map>

#include "show_link/frame/frame.hpp"

namespace show_link::driver {
namespace {

using Clock = std::chrono::steady_clock;

// Links a cue to the ack that answers it, by sequence number.
class SequenceTable {
 public:
  static constexpr std::size_t kLimit = 1024;

  void insert(std::uint64_t seq, Clock::time_point at) {
    // Cues that are never acked would otherwise pile up. At 1024 entries the whole table is
    // dropped, and acks for those cues then find no time.
    if (instants_.size() >= kLimit) instants_.clear();
    instants_[seq] = at;
  }
  // Microseconds since the cue's instant, when it was there and fits 32 bits.
  std::optional<std::uint32_t> take_micros(std::uint64_t seq) {
    const auto found = instants_.find(seq);
    if (found == instants_.end()) return std::nullopt;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - found->second).count();
    // Erased on first use, so a repeated ack gets no second measurement.
    instants_.erase(found);
    // 32 bits hold 4294967295 µs, about 71 minutes; a longer delay is reported as none rather than
    // cut short.
    if (micros < 0 || micros > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(micros);
  }

 private:
  std::unordered_map<std::uint64_t, Clock::time_point> instants_;
};

class ConnectionLoop {
 public:
  ConnectionLoop(Connection& connection, Clock::time_point started, Lane& lane, const Timings& timings, Shared& shared,
                 EventQueue& events)
      : connection_(connection),
        lane_(lane),
        timings_(timings),
        shared_(shared),
        events_(events),
        last_received_(started),
        last_sent_(started) {}

  void run() {
    // The first take does not wait, so check sets the first real wait from the timings.
    std::chrono::nanoseconds wait{0};
    for (;;) {
      if (auto input = lane_.take(wait); input && !std::visit([this](auto& in) { return handle(in); }, *input)) return;
      const auto next_wait = check();
      if (!next_wait) return;
      wait = *next_wait;
    }
  }

 private:
  // Each handler returns false when the connection must end.
  bool handle(input::Frame& frame) {
    const auto opened = connection_.session.open(frame.payload);
    if (!opened) return false;
    // Only a frame that opens counts as a sign of life. One without a message, such as a
    // keep-alive, resets the idle limit too and then ends here.
    last_received_ = Clock::now();
    if (!*opened) return true;
    msg::Msg message = std::move(**opened);
    // Uses the time the frame was read, so time spent queued in the lane counts towards the delay.
    if (const auto* cue = std::get_if<msg::Cue>(&message.body)) sequences_.insert(cue->seq, frame.read_at);
    // Always overwrites link_us: an ack without a matching cue loses whatever value it carried. An
    // outgoing ack differs, keeping its gk_us when no cue is found.
    if (auto* ack = std::get_if<msg::Ack>(&message.body)) ack->link_us = sequences_.take_micros(ack->seq);
    // The first Stage to say hello on a connection made without a pinned key is pinned.
    if (std::holds_alternative<msg::Hello>(message.body) && connection_.session.fresh())
      shared_.pin(connection_.session.remote());
    emit(events_, shared_, Message{std::move(message), connection_.session.remote()});
    return true;
  }

  bool handle(input::Send& send) {
    msg::Msg& message = send.message;
    if (const auto* cue = std::get_if<msg::Cue>(&message.body)) sequences_.insert(cue->seq, Clock::now());
    if (auto* ack = std::get_if<msg::Ack>(&message.body)) {
      if (const auto micros = sequences_.take_micros(ack->seq)) ack->gk_us = micros;
    }
    const auto sealed = connection_.session.seal(message);
    if (!sealed) return true;  // too large to send: dropped, the connection stays
    last_sent_ = Clock::now();
    // A failed write ends the connection, unlike a message that could not be sealed.
    return frame::write_frame(connection_.socket, *sealed).has_value();
  }

  bool handle(const input::Stop&) { return false; }
  bool handle(const input::Closed&) { return false; }

  // The idle limit and the keep-alive; the next wait, or none to end.
  std::optional<std::chrono::nanoseconds> check() {
    // After a keep-alive the loop goes round again to compute the wait afresh. With an idle limit
    // of 10 s and a keep-alive of 3 s, a frame received 9 s ago and one sent 1 s ago give min(1,
    // 2) = 1 s.
    for (;;) {
      const auto now = Clock::now();
      const auto since_received = now - last_received_;
      const auto since_sent = now - last_sent_;
      // Tested before the keep-alive, so nothing more is sent to a peer that has been silent too
      // long.
      if (since_received >= timings_.idle) return std::nullopt;
      if (since_sent < timings_.keep_alive)
        return std::min<std::chrono::nanoseconds>(timings_.idle - since_received, timings_.keep_alive - since_sent);
      const auto keep_alive = connection_.session.seal(std::nullopt);
      if (!keep_alive) return std::nullopt;
      last_sent_ = now;
      if (!frame::write_frame(connection_.socket, *keep_alive)) return std::nullopt;
    }
  }

  // These are references: the caller must keep all of them alive until run returns.
  Connection& connection_;
  Lane& lane_;
  const Timings& timings_;
  Shared& shared_;
  EventQueue& events_;
  SequenceTable sequences_{};
  Clock::time_point last_received_;
  Clock::time_point last_sent_;
};

}  // namespace

void run_connection(Connection& connection, Clock::time_point started, Lane& lane, const Timings& timings,
                    Shared& shared, EventQueue& events) {
  ConnectionLoop(connection, started, lane, timings, shared, events).run();
  // The lane is closed before the socket, and Disconnected comes last, after the messages this
  // connection emitted.
  lane.close();
  connection.socket.shutdown();
  emit(events, shared, Disconnected{connection.session.remote()});
}

// Blocks on the socket and ends in one of two ways: a failed read is reported to the lane, while a
// lane that refuses a frame just ends the loop.
void run_reader(net::Socket reader, const std::shared_ptr<Lane>& lane) {
  for (;;) {
    auto payload = frame::read_frame(reader);
    if (!payload) {
      lane->reader_closed();
      return;
    }
    if (!lane->frame(std::move(*payload), Clock::now())) return;
  }
}

}  // namespace show_link::driver
