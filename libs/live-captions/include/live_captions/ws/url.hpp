#pragma once
// The ws:// and wss:// addresses the client connects to.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace live_captions::ws {

struct Url {
  std::string host;   // as written: a name or an address
  std::string path;   // from the first "/" after the authority, query included; "/" when none
  std::uint16_t port = 0;  // explicit, else 443 for wss and 80 for ws
  bool tls = false;        // wss
  friend bool operator==(const Url&, const Url&) = default;
};

// Nothing for any other scheme (compared case-sensitively), an empty host, or
// a port that is not a decimal 0 to 65535 with at most one leading "+".
std::optional<Url> parse_url(std::string_view text);

// The port the scheme implies: 443 for wss, 80 for ws.
std::uint16_t default_port(bool tls);

}  // namespace live_captions::ws
