#pragma once
// Reads IP addresses in their text forms, for the scrubber.
#include <string_view>

namespace support_state {

// Four decimal numbers 0 to 255 joined by ".", none with a leading zero.
bool is_ipv4(std::string_view text);

// The text forms of an IPv6 address: eight groups of 1 to 4 hex digits, at
// most one "::" standing for one or more zero groups, and optionally a
// dotted IPv4 address in place of the last two groups.
bool is_ipv6(std::string_view text);

// An IPv4 or IPv6 address, or an IPv4 address with ":" and a port 0 to 65535.
bool is_ip_address(std::string_view text);

}  // namespace support_state
