/*
 * Keeps what each lane currently owns: the generation that is live, its peer and its control
 * channel. Work started for a peer carries the generation it was made for, and live() compares
 * that with the lane's present one, so work left over from an earlier peer drops out by itself.
 * Closing a lane changes the generation first and then empties the slots. The public functions
 * turn an optional lane into a valid index and pass on to the functions in imp.
 */
#include "phonecam/rtc/lanes.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"
#include "phone_decode/phone_shared.hpp"
#include "phonecam/rtc/sdp_text.hpp"

namespace phonecam::rtc {

// No lane means lane 0, and a number past the end becomes the last lane, so the at() calls below
// stay in range.
std::size_t lane_of(std::optional<std::size_t> lane) { return std::min(lane.value_or(0), kLanes - 1); }

bool lane_busy(std::size_t lane) { return imp::PEERS.get(lane) != nullptr; }

namespace imp {

// next_gen() hands out 1 first, so the zeros that LIVE and DEAD start with match no generation
// given to a peer.
std::atomic<Gen> GEN{0};
std::array<std::atomic<Gen>, kLanes> LIVE{};
// A generation entered here no longer has its "connected" state reported; state() checks it.
std::array<std::atomic<Gen>, kLanes> DEAD{};
// Made at start-up and never freed: a peer's task may reach them until the process ends.
LaneSlots<DataChannel>& CONTROL = *new LaneSlots<DataChannel>();
LaneSlots<Peer>& PEERS = *new LaneSlots<Peer>();

Gen next_gen() { return GEN.fetch_add(1) + 1; }

bool live(std::size_t lane, Gen gen) { return LIVE.at(lane).load() == gen; }

// The condition refuses a peer whose lane was closed or given a new generation while the peer was
// being made.
std::shared_ptr<Peer> store_peer(std::size_t lane, Gen gen, std::shared_ptr<Peer> peer) {
  return PEERS.put_if(lane, std::move(peer), [&] { return live(lane, gen); });
}

boost::asio::awaitable<void> close(std::size_t lane) {
  // This new number goes to no peer, so handlers of the old one fail live() from here on, even
  // while the close below is still waiting.
  LIVE.at(lane) = next_gen();
  CONTROL.put(lane, nullptr);
  // Taken out of the slot before the wait, so a second close or a late candidate does not find a
  // peer that is already closing.
  if (auto peer = PEERS.take(lane)) co_await peer->close();
  phone_decode::phone(static_cast<std::uint32_t>(lane)).clear();
}

boost::asio::awaitable<std::expected<void, std::string>> ice(std::size_t lane, RemoteCandidate candidate) {
  auto peer = PEERS.get(lane);
  if (!peer) co_return std::unexpected(std::string("no phone peer"));
  // Read and logged before the candidate is moved away below, as the view may look into its text.
  const std::string_view typ = candidate_type(candidate.candidate);
  base::log_info(fmt::format("phonecam remote candidate typ={}", typ.empty() ? "?" : typ));
  co_return co_await peer->add_remote_candidate(std::move(candidate));
}

}  // namespace imp

boost::asio::awaitable<void> phonecam_rtc_close(std::optional<std::size_t> lane) { co_await imp::close(lane_of(lane)); }

boost::asio::awaitable<std::expected<void, std::string>> phonecam_rtc_ice(std::string candidate,
                                                                          std::optional<std::string> mid,
                                                                          std::optional<std::uint16_t> line_index,
                                                                          std::optional<std::size_t> lane) {
  // Named: g++ 12 destroys a braced temporary in a co_await twice.
  RemoteCandidate record{std::move(candidate), std::move(mid), line_index};
  co_return co_await imp::ice(lane_of(lane), std::move(record));
}

boost::asio::awaitable<void> close_all() {
  for (std::size_t lane = 0; lane < kLanes; ++lane) co_await imp::close(lane);
}

}  // namespace phonecam::rtc
