#pragma once
// What browsing a service type reports, in the order it happens.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace mdns {

struct SearchStarted {
  std::string service_type;
};
// An instance was announced; it is not resolved yet.
struct ServiceFound {
  std::string full_name;
};
// An instance with its SRV, TXT and the IPv4 addresses of its host (possibly
// none). Sent again whenever any of them changes.
struct ServiceResolved {
  std::string full_name;
  std::uint16_t port = 0;
  // As numbers (10.0.0.1 is 0x0A000001), in order of arrival.
  std::vector<std::uint32_t> addresses;
  // TXT properties: keys lower-cased (they compare without case), values as
  // the raw bytes after "="; a key without "=" has an empty value. The first
  // occurrence of a key wins.
  std::map<std::string, std::string> properties;

  friend bool operator==(const ServiceResolved&, const ServiceResolved&) = default;
};
struct ServiceRemoved {
  std::string full_name;
};
struct SearchStopped {
  std::string service_type;
};

using BrowseEvent = std::variant<SearchStarted, ServiceFound, ServiceResolved, ServiceRemoved, SearchStopped>;

}  // namespace mdns
