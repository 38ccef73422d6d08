/*
 * Decides whether a network interface counts as a plain LAN interface. The address must be private
 * IPv4 and not point-to-point; then the lower-cased name is held against a table of prefixes and a
 * table of fragments. One match in either table refuses it.
 */
#include "show_link/advertise/lan_interface.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "base/text.hpp"

namespace show_link::advertise {
namespace {

constexpr std::array<std::string_view, 22> kRefusedPrefixes = {
    "utun", "tun",  "tap",   "ppp", "ipsec", "awdl", "llw", "bridge",    "vmnet", "vboxnet", "docker",
    "br-",  "veth", "virbr", "lxc", "lxd",   "wg",   "zt",  "tailscale", "gif",   "stf",     "anpi"};

constexpr std::array<std::string_view, 10> kRefusedParts = {"vethernet (wsl", "default switch", "virtualbox", "vmware",
                                                            "hyper-v",        "tailscale",      "zerotier",   "openvpn",
                                                            "wireguard",      "bluetooth"};

bool is_private(std::uint32_t v4) {
  const std::uint32_t first = v4 >> 24;
  const std::uint32_t second = (v4 >> 16) & 0xFF;
  return first == 10 || (first == 172 && second >= 16 && second <= 31) || (first == 192 && second == 168);
}

bool refused_prefix(std::string_view name) {
  return std::ranges::any_of(kRefusedPrefixes, [&](std::string_view prefix) {
    // Windows names its virtual switches' adapters "vEthernet (...)": the
    // prefix "veth" does not stand for them; the name parts decide.
    if (prefix == "veth" && name.starts_with("vethernet")) return false;
    return name.starts_with(prefix);
  });
}

}  // namespace

bool lan_interface(std::string_view name, const net::IpAddress& address, bool point_to_point) {
  if (!address.is_v4() || point_to_point) return false;
  if (!is_private(address.v4_value())) return false;
  // Both tables are in lower case, so new entries must be too. "vEthernet (WSL)" passes the prefix
  // test by its exception and is then refused by the fragment "vethernet (wsl".
  const std::string lower = base::ascii_lowercase(name);
  if (refused_prefix(lower)) return false;
  return std::ranges::none_of(kRefusedParts, [&](std::string_view part) { return lower.contains(part); });
}

}  // namespace show_link::advertise
