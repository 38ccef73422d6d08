#pragma once
// Which interface addresses Stage discovery may use: private IPv4 addresses
// on interfaces that look like a real local network, not a tunnel, a VPN, a
// virtual machine's or container's bridge, or a point-to-point link.
#include <string_view>

#include "show_link/net/ip.hpp"

namespace show_link::advertise {

bool lan_interface(std::string_view name, const net::IpAddress& address, bool point_to_point);

}  // namespace show_link::advertise
