#pragma once
// The engine's view of the network: the IPv4 interface addresses that are up
// and can multicast, and one mDNS socket per address in use.
#include <netinet/in.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/owned_fd.hpp"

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

// A UDP socket on port 5353 with address and port reuse (a system responder
// may hold the port too), in the group 224.0.0.251 on the interface only,
// sending from it with TTL 255.
std::expected<base::OwnedFd, std::string> open_link_socket(const InterfaceAddress& link);

// Sends one packet to 224.0.0.251:5353 through the socket's interface.
void send_to_group(int fd, std::span<const std::uint8_t> packet);

// One received packet and the interface it arrived on; none when nothing is waiting.
struct Received {
  std::vector<std::uint8_t> bytes;
  unsigned interface_index = 0;
};
std::optional<Received> receive(int fd);

}  // namespace mdns
