/*
 * Parses numeric IP addresses, trying IPv4 before IPv6, and keeps either kind in one byte array in
 * network order. An IPv4 address fills just the first four bytes.
 */
#include "show_link/net/ip.hpp"

#include <arpa/inet.h>

#include <cstring>
#include <string>

namespace show_link::net {

std::optional<IpAddress> IpAddress::parse(std::string_view text) {
  const std::string host(text);
  in_addr v4_address{};
  if (inet_pton(AF_INET, host.c_str(), &v4_address) == 1) return v4(ntohl(v4_address.s_addr));
  in6_addr v6_address{};
  if (inet_pton(AF_INET6, host.c_str(), &v6_address) != 1) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  std::memcpy(bytes.data(), &v6_address, bytes.size());
  return v6(bytes);
}

IpAddress IpAddress::v4(std::uint32_t value) {
  IpAddress ip;
  for (int i = 0; i < 4; ++i) ip.bytes_[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  return ip;
}

IpAddress IpAddress::v6(const std::array<std::uint8_t, 16>& bytes) {
  IpAddress ip;
  ip.v4_ = false;
  ip.bytes_ = bytes;
  return ip;
}

std::uint32_t IpAddress::v4_value() const {
  return std::uint32_t{bytes_[0]} << 24 | std::uint32_t{bytes_[1]} << 16 | std::uint32_t{bytes_[2]} << 8 | bytes_[3];
}

}  // namespace show_link::net
