#include "ice_config.hpp"

#include <fmt/format.h>

#include "base/hex.hpp"

namespace phonecam_rtc {
namespace {

void replace_all(std::string& text, std::string_view secret, std::string_view mark) {
  if (secret.empty()) return;
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + mark.size()))
    text.replace(at, secret.size(), mark);
}

}  // namespace

StackIceServers stack_ice_servers(const std::vector<IceServer>& servers) {
  StackIceServers out;
  for (const IceServer& server : servers) {
    for (const std::string& url : server.urls) {
      if (url.starts_with("stun:") && !out.stun) {
        const std::string_view rest = std::string_view(url).substr(5);
        out.stun = fmt::format("stun://{}", rest.substr(0, rest.find('?')));
      }
      for (std::string_view scheme : {"turn:", "turns:"})
        if (url.starts_with(scheme))
          out.turn.push_back(fmt::format("{}//{}:{}@{}", scheme, base::percent_encode(server.username),
                                         base::percent_encode(server.credential), url.substr(scheme.size())));
    }
  }
  return out;
}

std::string without_secrets(std::string text, const std::vector<IceServer>& servers) {
  for (const std::string& turn : stack_ice_servers(servers).turn) replace_all(text, turn, "(a TURN server)");
  for (const IceServer& server : servers) {
    for (const std::string& url : server.urls)
      if (url.starts_with("turn")) replace_all(text, url, "(a TURN server)");
    for (const std::string& secret : {server.credential, server.username}) {
      replace_all(text, base::percent_encode(secret), "(hidden)");
      replace_all(text, secret, "(hidden)");
    }
  }
  return text;
}

}  // namespace phonecam_rtc
