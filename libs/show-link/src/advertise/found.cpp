/*
 * Turns a resolved mDNS service into a Found record. Each IPv4 address is paired with the
 * service's port, while name, id and the Wi-Fi list come from its text properties. An absent
 * property leaves its field empty rather than failing the record.
 */
#include "show_link/advertise/found.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "base/text.hpp"

namespace show_link::advertise {
namespace {

std::string text_property(const mdns::ServiceResolved& service, const std::string& key) {
  const auto value = service.properties.find(key);
  if (value == service.properties.end() || !base::is_valid_utf8(value->second)) return {};
  return value->second;
}

}  // namespace

std::vector<net::IpAddress> parse_wifi(std::string_view text) {
  std::vector<net::IpAddress> out;
  while (!text.empty()) {
    const auto comma = text.find(',');
    const std::string_view piece = text.substr(0, comma);
    if (auto ip = net::IpAddress::parse(base::trim_unicode(piece))) out.push_back(*ip);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

Found found_from(const mdns::ServiceResolved& service) {
  Found found;
  found.name = text_property(service, "name");
  found.id = text_property(service, "id");
  for (const std::uint32_t address : service.addresses) {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(service.port);
    // The address is a host-order integer, so it is swapped to network order like the port.
    v4.sin_addr.s_addr = htonl(address);
    found.addrs.push_back(net::Address::from_sockaddr(reinterpret_cast<const sockaddr*>(&v4), sizeof v4));
  }
  const auto wifi = service.properties.find("wifi");
  if (wifi != service.properties.end()) found.wifi = parse_wifi(wifi->second);
  return found;
}

}  // namespace show_link::advertise
