/*
 * Splits a ws or wss address into TLS flag, host, port and path, giving nothing for another
 * scheme, a bad port or an empty host.
 */
#include "live_captions/ws/url.hpp"

#include "decimal.hpp"

namespace live_captions::ws {

std::uint16_t default_port(bool tls) { return tls ? 443 : 80; }

std::optional<Url> parse_url(std::string_view text) {
  Url url;
  if (text.starts_with("wss://")) {
    url.tls = true;
    text.remove_prefix(6);
  } else if (text.starts_with("ws://")) {
    text.remove_prefix(5);
  } else {
    return std::nullopt;
  }
  const std::size_t slash = text.find('/');
  // Without a slash the count is npos, which takes all the remaining text.
  const std::string_view authority = text.substr(0, slash);
  url.path = slash == std::string_view::npos ? "/" : std::string(text.substr(slash));
  std::string_view host = authority;
  url.port = default_port(url.tls);
  if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    const auto port = parse_u16(authority.substr(colon + 1));
    if (!port) return std::nullopt;
    url.port = *port;
  }
  if (host.empty()) return std::nullopt;
  url.host = host;
  return url;
}

}  // namespace live_captions::ws
