#pragma once
#include <string_view>

namespace phonecam_rtc {

// Whether a selected candidate pair runs over the local network: both ends
// host (the remote may be peer-reflexive), and the remote a multicast DNS name,
// a private or link-local IPv4 address, a link-local IPv6 address, or an IPv6
// address in the local address's /64.
bool on_lan(std::string_view local_type, std::string_view local_address, std::string_view remote_type,
            std::string_view remote_address);

}  // namespace phonecam_rtc
