#pragma once
// The WebRTC engine of the phone cameras, narrowed to what the answer, the
// lanes, the control channel and the track readers use. The phone offers and
// the studio only answers and receives. Every handler runs on the
// asynchronous runtime, never on a thread of the stack underneath.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "phonecam_rtc/ice_servers.hpp"

namespace phonecam_rtc {

// Success, or the stack's error text (with no ICE server credentials in it).
using Done = std::expected<void, std::string>;

// One RTP packet of a track, its header already read.
struct RtpPacket {
  std::uint16_t sequence = 0;
  std::uint32_t timestamp = 0;
  bool marker = false;
  std::vector<std::uint8_t> payload;
  // When the packet reached our code, on the steady clock.
  std::chrono::steady_clock::time_point arrival;
};

// A local candidate rendered for signalling: "candidate:..." with the media
// stream identification and the media line index it belongs to.
struct LocalCandidate {
  std::string candidate;
  std::string mid;
  unsigned line_index = 0;
};

struct RemoteCandidate {
  std::string candidate;
  std::optional<std::string> mid;
  std::optional<std::uint16_t> line_index;
};

// What the statistics tell of the candidates and their pairs.
struct CandidateStat {
  std::string id;
  // "host", "srflx", "prflx", "relay" or "Unknown candidate type".
  std::string type;
};
struct PairStat {
  std::string local_id;
  std::string remote_id;
  // "unspecified", "waiting", "in-progress", "failed" or "succeeded".
  std::string state;
};
struct Stats {
  std::vector<CandidateStat> candidates;
  std::vector<PairStat> pairs;
};

enum class ReadyState { Connecting, Open, Closing, Closed };

class DataChannel {
 public:
  virtual ~DataChannel() = default;
  virtual std::string label() const = 0;
  virtual ReadyState ready_state() const = 0;
  // Text and binary messages alike, as bytes. Set before the first message is
  // expected; messages that arrive with no handler are dropped.
  virtual void on_message(std::function<void(std::vector<std::uint8_t>)> handler) = 0;
  virtual boost::asio::awaitable<Done> send_text(std::string text) = 0;
};

class Track {
 public:
  virtual ~Track() = default;
  // As the stack names it: "video/H264", "audio/OPUS".
  virtual std::string mime_type() const = 0;
  virtual std::uint32_t ssrc() const = 0;
  // The next packet, or none once the peer is closed. One reader at a time.
  virtual boost::asio::awaitable<std::optional<RtpPacket>> next_packet() = 0;
  // Asks the sender for a key frame with a Picture Loss Indication.
  virtual boost::asio::awaitable<Done> write_pli() = 0;
};

// Handlers of one peer; each is optional. They are called one at a time, in
// the order the stack reported the events, on the runtime.
struct PeerHandlers {
  // Each gathered candidate, then none once gathering has ended.
  std::function<void(std::optional<LocalCandidate>)> local_candidate;
  // "new", "connecting", "connected", "disconnected", "failed", "closed", "unspecified".
  std::function<void(std::string)> connection_state;
  // "new", "checking", "connected", "completed", "disconnected", "failed", "closed", "unspecified".
  std::function<void(std::string)> ice_state;
  // "(local) udp host 192.168.1.4:50000 <-> (remote) udp srflx 1.2.3.4:6000 related 10.0.0.2:6000"
  std::function<void(std::string)> selected_pair;
  std::function<void(std::shared_ptr<DataChannel>)> data_channel;
  std::function<void(std::shared_ptr<Track>)> track;
};

// A peer lives while someone holds it; one dropped without a close is closed
// by the engine. `std::weak_ptr<Peer>` is the weak reference callers upgrade.
class Peer {
 public:
  virtual ~Peer() = default;
  // Installs the handlers; call before the remote offer is set.
  virtual void set_handlers(PeerHandlers handlers) = 0;
  // Parses the offer and applies it as the remote description.
  virtual boost::asio::awaitable<Done> set_remote_offer(std::string sdp) = 0;
  // Creates the answer to the remote offer: its text, with the media this
  // engine takes.
  virtual boost::asio::awaitable<std::expected<std::string, std::string>> create_answer() = 0;
  // Applies an answer as the local description, which starts gathering.
  virtual boost::asio::awaitable<Done> apply_answer(std::string sdp) = 0;
  // The current local description with the candidates gathered so far.
  virtual std::optional<std::string> local_description() = 0;
  // Completes once gathering has completed (at once when it has already).
  virtual boost::asio::awaitable<void> gathering_complete() = 0;
  virtual boost::asio::awaitable<Done> add_remote_candidate(RemoteCandidate candidate) = 0;
  virtual boost::asio::awaitable<Stats> stats() = 0;
  // Completes when the close has finished: nothing runs on behalf of the peer
  // any more, and every track's packet stream has ended.
  virtual boost::asio::awaitable<void> close() = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;
  // A peer with these ICE servers and the transport policy "all".
  virtual std::expected<std::shared_ptr<Peer>, std::string> create_peer(const std::vector<IceServer>& servers) = 0;
};

}  // namespace phonecam_rtc
