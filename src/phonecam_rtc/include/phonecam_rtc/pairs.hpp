#pragma once
#include <string>

#include <boost/asio/awaitable.hpp>

#include "phonecam_rtc/engine.hpp"

namespace phonecam_rtc {

// One item per candidate pair, "host>relay:failed", joined by spaces; "none"
// without pairs. A candidate id missing from the statistics reads "?".
std::string pairs_summary(const Stats& stats);

namespace imp {
// The summary of the peer's current statistics.
boost::asio::awaitable<std::string> pairs(Peer& peer);
}  // namespace imp

}  // namespace phonecam_rtc
