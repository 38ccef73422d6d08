#pragma once
// The ICE server entries of a phone session, as the web service hands them out.
#include <string>
#include <vector>

#include "json/value.hpp"

namespace phonecam_rtc {

struct IceServer {
  std::vector<std::string> urls;
  std::string username;
  std::string credential;
  friend bool operator==(const IceServer&, const IceServer&) = default;
};

// Reads each entry's "urls" (a string or an array of strings), "username" and
// "credential"; an entry without a usable URL is dropped, the rest keep their order.
std::vector<IceServer> ice_servers(const json::Array& entries);

// Whether any kept URL names a TURN server ("turn:" or "turns:", lower case).
bool has_relay(const json::Array& entries);

}  // namespace phonecam_rtc
