#pragma once
// A TCP socket address, IPv4 or IPv6, as the link dials it.
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace show_link::net {

class Address {
 public:
  // "192.168.1.20:7422" or "[fe80::1]:7422"; anything else gives none.
  static std::optional<Address> parse(std::string_view text);
  static Address from_sockaddr(const sockaddr* address, socklen_t length);
  static Address loopback(std::uint16_t port);  // 127.0.0.1

  const sockaddr* sockaddr_ptr() const { return reinterpret_cast<const sockaddr*>(&storage_); }
  socklen_t length() const { return length_; }
  int family() const { return storage_.ss_family; }
  std::uint16_t port() const;
  // The form `parse` reads.
  std::string to_string() const;

  friend bool operator==(const Address& a, const Address& b);

 private:
  sockaddr_storage storage_{};
  socklen_t length_ = 0;
};

}  // namespace show_link::net
