#pragma once
// Whether the user is streaming, told from LIVE Zovuzo's connections: a
// connection to port 1935 (RTMP) means live.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "tls/host.hpp"

namespace tls::flow {

enum class Live : std::uint8_t { Live, NotLive, Unknown };

// The remote ports in `lsof` output, in line order, duplicates kept: on each
// line the word after the first "->", its part after the last ":", read as a
// decimal port (an optional "+", digits, at most 65535). Other lines are
// skipped.
std::vector<std::uint16_t> lsof_ports(std::string_view output);

// No list (not running, or the connections could not be listed) is unknown.
Live live_from(const std::optional<std::vector<std::uint16_t>>& ports);

// The flow's live test: LIVE Zovuzo runs and cannot be ruled out as
// streaming, so an unknown answer counts as live and the flow never closes a
// stream it cannot see.
bool live_test(const Host& host);

}  // namespace tls::flow
