#pragma once
// The phone lanes: four places for a phone's peer connection, lanes 0 to 3,
// and the generations that tell a live handler from a stale one. Every
// handler and task of a peer carries its lane's generation and stays silent
// once the lane's current generation differs.
//
// Locks: `Lanes::control` and `Lanes::peers` each guard their four slots;
// each is held for one slot operation only, never across a wait, never while
// calling into the WebRTC stack, and never together with the other.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "json/value.hpp"
#include "phone_decode/h264_decoder.hpp"
#include "phone_decode/phone_shared.hpp"
#include "phonecam_rtc/engine.hpp"
#include "phonecam_rtc/mic.hpp"

namespace phonecam_rtc {

inline constexpr std::size_t kLanes = 4;

// A lane argument as the commands take it: absent means 0, above 3 means 3.
std::size_t lane_of(std::optional<std::size_t> lane);

// Emits an event with its payload to the front end; a failure is dropped.
// Shared by the handlers and readers of one peer; callable from any thread.
using Emitter = std::function<void(std::string_view event, json::Value payload)>;

namespace imp {

using Gen = std::uint64_t;

// Four shared references under one mutex.
template <typename T>
class LaneSlots {
 public:
  std::shared_ptr<T> get(std::size_t lane) const {
    std::lock_guard lock(mutex_);
    return slots_.at(lane);
  }
  // Takes the value out, leaving the slot empty.
  std::shared_ptr<T> take(std::size_t lane) { return swap(lane, nullptr); }
  // Puts `value` in; what was there is let go after the lock is released.
  void put(std::size_t lane, std::shared_ptr<T> value) { (void)swap(lane, std::move(value)); }
  // Stores `value` only while `keep()` holds, tested under the lock; returns
  // what the caller must let go of: the value refused, or the one replaced.
  template <typename Keep>
  std::shared_ptr<T> put_if(std::size_t lane, std::shared_ptr<T> value, Keep keep) {
    std::lock_guard lock(mutex_);
    if (!keep()) return value;
    slots_.at(lane).swap(value);
    return value;
  }

 private:
  std::shared_ptr<T> swap(std::size_t lane, std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    slots_.at(lane).swap(value);
    return value;
  }
  mutable std::mutex mutex_;
  std::array<std::shared_ptr<T>, kLanes> slots_;
};

}  // namespace imp

// The four lanes' peers, control channels and generations, with the picture
// stores their decoders fill: one object for the studio's run, shared by its
// owner and every command and close at work on it.
// A peer's handlers and track readers belong to a peer the lanes hold, so they
// hold the lanes weakly: nothing they reach is freed under them, and no peer
// keeps the lanes alive.
struct Lanes {
  // `decoders` is kept by the caller (the studio's state, or a test before its
  // runtime) for as long as the lanes' readers run.
  Lanes(std::shared_ptr<phone_decode::PhoneStores> pictures, const std::shared_ptr<phone_decode::Decoders>& decoders)
      : pictures(std::move(pictures)), decoders(decoders) {}

  // Where each lane's decoder stores its pictures; a close empties its lane's store.
  const std::shared_ptr<phone_decode::PhoneStores> pictures;
  // The owner of the decoder threads, held weakly: a decoder's callback
  // reaches the lanes, and may be the last to let them go, on its own thread,
  // where the owner must never go.
  const std::weak_ptr<phone_decode::Decoders> decoders;
  // The one source of generations for every lane; the first is 1, 0 is never given out.
  std::atomic<imp::Gen> gen{0};
  // Each lane's current generation; 0 while never claimed.
  std::array<std::atomic<imp::Gen>, kLanes> live{};
  // The generation whose video decoder stopped with an error, per lane.
  std::array<std::atomic<imp::Gen>, kLanes> dead{};
  // The phone's control channel "ctl" of each lane.
  imp::LaneSlots<DataChannel> control;
  // The peer connection of each lane.
  imp::LaneSlots<Peer> peers;
};
using LanesPtr = std::shared_ptr<Lanes>;

// Whether a peer is in the lane's slot.
bool lane_busy(const Lanes& lanes, std::size_t lane);

namespace imp {

// A new generation (one atomic fetch-and-add).
Gen next_gen(Lanes& lanes);
bool live(const Lanes& lanes, std::size_t lane, Gen gen);

// Sends "phonecam-rtc-state" {"state", "reason", "lane"} while `gen` is the
// lane's live generation, except "connected" of a generation whose video
// decoder failed.
void state(const Lanes& lanes, const Emitter& emit, std::size_t lane, Gen gen, std::string_view state,
           std::optional<std::string_view> reason);

// One candidate of a pair's description ("udp host 10.0.0.2:5000", "udp srflx
// 1.2.3.4:6000 related ...") as its type and place: a host or peer-reflexive
// candidate's address without the port, every other candidate's whole rest.
struct End {
  std::string type;
  std::string place;
};
std::optional<End> end(std::string_view description);

// The path of a selected pair "(local) ... <-> (remote) ...".
struct Path {
  bool direct = false;
  End local;
  End remote;
};
std::optional<Path> path(std::string_view pair);

// Installs the handlers of a new peer of (lane, gen): control channel, peer
// connection state, ICE state, selected pair and tracks, whose tasks run on
// `tasks` (a microphone track's sound goes to `mic`). Returns the handlers it
// installed, for the answer to add its own.
PeerHandlers wire(const LanesPtr& lanes, const Emitter& emit, const std::shared_ptr<Peer>& peer, std::size_t lane,
                  Gen gen, boost::asio::any_io_executor tasks, PcmSink mic);

// Stores the answer's peer, only while `gen` is still the lane's live
// generation: a close or a later answer that came between wins. Returns the
// peer the caller must close: this one when refused, or one it replaced.
std::shared_ptr<Peer> store_peer(Lanes& lanes, std::size_t lane, Gen gen, std::shared_ptr<Peer> peer);

// Retires the lane: a new generation silences the old peer's handlers, the
// control slot and the peer slot are emptied, the old peer is closed (its
// close awaited, an error ignored) and the lane's frame store cleared.
boost::asio::awaitable<void> close(LanesPtr lanes, std::size_t lane);

// Hands a remote candidate to the lane's peer: "no phone peer" without one,
// else the stack's answer.
boost::asio::awaitable<std::expected<void, std::string>> ice(LanesPtr lanes, std::size_t lane,
                                                             RemoteCandidate candidate);

// A track of (lane, gen), read to its end; a microphone's sound goes to `mic`.
// The reader waits on the track, which its peer and so the lanes hold: it
// holds the lanes weakly, and they are no longer live once gone.
boost::asio::awaitable<void> read_track(std::weak_ptr<Lanes> lanes, std::shared_ptr<Track> track, Emitter emit,
                                        std::weak_ptr<Peer> peer, std::size_t lane, Gen gen, PcmSink mic);

}  // namespace imp

// The commands. Neither fails but by the stack's own error.
boost::asio::awaitable<void> phonecam_rtc_close(LanesPtr lanes, std::optional<std::size_t> lane);
boost::asio::awaitable<std::expected<void, std::string>> phonecam_rtc_ice(LanesPtr lanes, std::string candidate,
                                                                          std::optional<std::string> mid,
                                                                          std::optional<std::uint16_t> line_index,
                                                                          std::optional<std::size_t> lane);

// Retires every lane, so that nothing of a phone peer runs any more; at exit.
boost::asio::awaitable<void> close_all(LanesPtr lanes);

}  // namespace phonecam_rtc
