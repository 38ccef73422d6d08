#include "phonecam_rtc/pairs.hpp"

#include <map>

namespace phonecam_rtc {

std::string pairs_summary(const Stats& stats) {
  std::map<std::string, std::string, std::less<>> types;
  for (const CandidateStat& candidate : stats.candidates) types.emplace(candidate.id, candidate.type);
  const auto type_of = [&](const std::string& id) {
    const auto found = types.find(id);
    return found == types.end() ? std::string("?") : found->second;
  };
  std::string out;
  for (const PairStat& pair : stats.pairs) {
    if (!out.empty()) out += ' ';
    out += type_of(pair.local_id) + '>' + type_of(pair.remote_id) + ':' + pair.state;
  }
  return out.empty() ? "none" : out;
}

namespace imp {
boost::asio::awaitable<std::string> pairs(Peer& peer) { co_return pairs_summary(co_await peer.stats()); }
}  // namespace imp

}  // namespace phonecam_rtc
