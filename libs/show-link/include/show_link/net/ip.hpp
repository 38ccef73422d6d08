#pragma once
// An IP address without a port, IPv4 or IPv6.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace show_link::net {

class IpAddress {
 public:
  // "192.168.1.7" or "fe80::1"; anything else gives none.
  static std::optional<IpAddress> parse(std::string_view text);
  // An IPv4 address from its number: 10.0.0.1 is 0x0A000001.
  static IpAddress v4(std::uint32_t value);
  static IpAddress v6(const std::array<std::uint8_t, 16>& bytes);

  bool is_v4() const { return v4_; }
  // The IPv4 address as a number; only for `is_v4`.
  std::uint32_t v4_value() const;

  friend bool operator==(const IpAddress&, const IpAddress&) = default;

 private:
  bool v4_ = true;
  std::array<std::uint8_t, 16> bytes_{};  // IPv4 uses the first four
};

}  // namespace show_link::net
