#pragma once
// The engine's view of the network: the IPv4 interface addresses that are up
// and can multicast, and one mDNS socket per address in use.
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/owned_fd.hpp"
#include "mdns/engine.hpp"

namespace mdns {

inline constexpr std::uint16_t kPort = 5353;
// 224.0.0.251 in host byte order.
inline constexpr std::uint32_t kGroup = 0xE00000FB;

struct InterfaceAddress {
  std::string name;
  unsigned index = 0;
  std::uint32_t address = 0;  // network byte order
  bool point_to_point = false;

  friend bool operator==(const InterfaceAddress&, const InterfaceAddress&) = default;
};

// Every IPv4 address of an interface that is up and multicast-capable.
std::vector<InterfaceAddress> multicast_interfaces();

// One socket per interface address in use.
struct Link {
  InterfaceAddress where;
  base::OwnedFd fd;
};

// Reads the interfaces again: closes the links of addresses gone or no longer
// accepted and opens links for accepted addresses that appeared. Gives the
// positions in `links` of the links opened now (an address whose socket cannot
// be opened is tried again at the next refresh).
std::vector<std::size_t> refresh_links(std::vector<Link>& links, const InterfacePredicate& accept);

// Waits until `wake` or a link can be read, or `until` (at most a minute
// ahead); calls `readable` for each link that can.
void wait_links(int wake, const std::vector<Link>& links, std::chrono::steady_clock::time_point until,
                const std::function<void(const Link&)>& readable);

// A UDP socket on port 5353 with address and port reuse (a system responder
// may hold the port too), in the group 224.0.0.251 on the interface only,
// sending from it with TTL 255.
std::expected<base::OwnedFd, std::string> open_link_socket(const InterfaceAddress& link);

// Sends one packet to 224.0.0.251:5353 through the socket's interface.
void send_to_group(int fd, std::span<const std::uint8_t> packet);

// Sends one packet to a single address and port (network byte order address,
// host order port): the answer to a query that did not come from port 5353.
void send_to(int fd, std::span<const std::uint8_t> packet, std::uint32_t address, std::uint16_t port);

// One received packet, the interface it arrived on and its sender; none when
// nothing is waiting.
struct Received {
  std::vector<std::uint8_t> bytes;
  unsigned interface_index = 0;
  std::uint32_t source_address = 0;  // network byte order
  std::uint16_t source_port = 0;
};
std::optional<Received> receive(int fd);

}  // namespace mdns
