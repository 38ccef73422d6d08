#pragma once
// One resolved Stage machine as discovery hands it on.
#include <string>
#include <string_view>
#include <vector>

#include "mdns/events.hpp"
#include "show_link/net/address.hpp"
#include "show_link/net/ip.hpp"

namespace show_link::advertise {

struct Found {
  // The TXT property "name"; empty when absent or not UTF-8.
  std::string name;
  // The TXT property "id": the key id of the machine's static key; empty when
  // absent or not UTF-8.
  std::string id;
  // Every IPv4 address of the service with its port.
  std::vector<net::Address> addrs;
  // The TXT property "wifi": the addresses the machine lists as its Wi-Fi ones.
  std::vector<net::IpAddress> wifi;
};

// The "wifi" text: comma-separated pieces, each trimmed of white space and
// read as an IPv4 or IPv6 address; pieces that are no address are skipped.
std::vector<net::IpAddress> parse_wifi(std::string_view text);

Found found_from(const mdns::ServiceResolved& service);

}  // namespace show_link::advertise
