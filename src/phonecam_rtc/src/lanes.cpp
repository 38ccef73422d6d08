#include "phonecam_rtc/lanes.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/log.hpp"
#include "phonecam_rtc/sdp_text.hpp"

namespace phonecam_rtc {

std::size_t lane_of(std::optional<std::size_t> lane) { return std::min(lane.value_or(0), kLanes - 1); }

bool lane_busy(const Lanes& lanes, std::size_t lane) { return lanes.peers.get(lane) != nullptr; }

namespace imp {

Gen next_gen(Lanes& lanes) { return lanes.gen.fetch_add(1) + 1; }

bool live(const Lanes& lanes, std::size_t lane, Gen gen) { return lanes.live.at(lane).load() == gen; }

std::shared_ptr<Peer> store_peer(Lanes& lanes, std::size_t lane, Gen gen, std::shared_ptr<Peer> peer) {
  return lanes.peers.put_if(lane, std::move(peer), [&] { return live(lanes, lane, gen); });
}

boost::asio::awaitable<void> close(LanesPtr lanes, std::size_t lane) {
  lanes->live.at(lane) = next_gen(*lanes);
  lanes->control.put(lane, nullptr);
  if (auto peer = lanes->peers.take(lane)) co_await peer->close();
  lanes->pictures->lane(static_cast<std::uint32_t>(lane)).clear();
}

boost::asio::awaitable<std::expected<void, std::string>> ice(LanesPtr lanes, std::size_t lane,
                                                             RemoteCandidate candidate) {
  auto peer = lanes->peers.get(lane);
  if (!peer) co_return std::unexpected(std::string("no phone peer"));
  const std::string_view typ = candidate_type(candidate.candidate);
  base::log_info(fmt::format("phonecam remote candidate typ={}", typ.empty() ? "?" : typ));
  co_return co_await peer->add_remote_candidate(std::move(candidate));
}

}  // namespace imp

boost::asio::awaitable<void> phonecam_rtc_close(LanesPtr lanes, std::optional<std::size_t> lane) {
  co_await imp::close(std::move(lanes), lane_of(lane));
}

boost::asio::awaitable<std::expected<void, std::string>> phonecam_rtc_ice(LanesPtr lanes, std::string candidate,
                                                                          std::optional<std::string> mid,
                                                                          std::optional<std::uint16_t> line_index,
                                                                          std::optional<std::size_t> lane) {
  // Named: g++ 12 destroys a braced temporary in a co_await twice.
  RemoteCandidate record{std::move(candidate), std::move(mid), line_index};
  co_return co_await imp::ice(std::move(lanes), lane_of(lane), std::move(record));
}

boost::asio::awaitable<void> close_all(LanesPtr lanes) {
  for (std::size_t lane = 0; lane < kLanes; ++lane) co_await imp::close(lanes, lane);
}

}  // namespace phonecam_rtc
