#pragma once
// ICE servers in the form the stack takes them, and error texts cleaned of
// the secrets those forms carry.
#include <optional>
#include <string>
#include <vector>

#include "phonecam_rtc/ice_servers.hpp"

namespace phonecam_rtc {

struct StackIceServers {
  // "stun://host:port" of the first STUN URL; the stack takes one only.
  std::optional<std::string> stun;
  // "turn://user:credential@host:port" (or "turns://"), user name and credential percent-encoded.
  std::vector<std::string> turn;
};

StackIceServers stack_ice_servers(const std::vector<IceServer>& servers);

// The text with every TURN URL, user name and credential of the servers left out.
std::string without_secrets(std::string text, const std::vector<IceServer>& servers);

}  // namespace phonecam_rtc
