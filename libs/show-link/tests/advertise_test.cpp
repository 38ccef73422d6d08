/*
 * Checks which network interfaces count as a usable LAN, and how a resolved mDNS service becomes a
 * Found entry. The interface rules are a table of names and addresses; the service tests vary the
 * properties around one fixed service.
 */
#include <gtest/gtest.h>

#include "show_link/advertise/found.hpp"
#include "show_link/advertise/lan_interface.hpp"

namespace show_link::advertise {
namespace {

// Dereferences the parse result unchecked, so pass only valid address literals.
net::IpAddress ip(std::string_view text) { return *net::IpAddress::parse(text); }

TEST(LanInterface, AcceptsPrivateIpv4OnRealNetworksOnly) {
  const struct {
    std::string_view name;
    std::string_view address;
    bool point_to_point;
    bool accepted;
  } cases[] = {
      {"en0", "192.168.1.20", false, true},
      {"en0", "100.64.0.5", false, false},
      {"en0", "fe80::1", false, false},
      {"en5", "192.168.1.20", true, false},
      {"utun3", "10.0.0.2", false, false},
      {"UTUN3", "10.0.0.2", false, false},
      {"bridge100", "192.168.2.1", false, false},
      {"vmnet8", "192.168.3.1", false, false},
      {"br-1a2b", "172.18.0.1", false, false},
      {"awdl0", "10.1.0.1", false, false},
      {"llw0", "10.1.0.1", false, false},
      {"anpi1", "10.1.0.1", false, false},
      {"veth12ab", "10.1.0.1", false, false},
      {"docker0", "172.17.0.1", false, false},
      {"vEthernet (Default Switch)", "172.20.0.1", false, false},
      {"vEthernet (LAN)", "192.168.1.9", false, true},
      {"My WireGuard Tunnel", "10.2.0.1", false, false},
      {"Bluetooth-PAN", "192.168.44.1", false, false},
      // Only ASCII capitals are lowered: the Kelvin sign stays what it is.
      {"DOC\xE2\x84\xAA"
       "ER0",
       "10.0.0.1", false, true},
      // The edges of the private ranges.
      {"eth0", "172.15.0.1", false, false},
      {"eth0", "172.16.0.1", false, true},
      {"eth0", "172.31.255.254", false, true},
      {"eth0", "172.32.0.1", false, false},
      {"eth0", "11.0.0.1", false, false},
      {"eth0", "10.255.255.255", false, true},
      {"eth0", "192.169.0.1", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lan_interface(c.name, ip(c.address), c.point_to_point), c.accepted) << c.name << " " << c.address;
}

// The addresses are integers with the first octet highest: 0xC0A80114 is C0.A8.01.14, or
// 192.168.1.20.
mdns::ServiceResolved service(std::map<std::string, std::string> properties) {
  return {.full_name = "Main._stagelink._tcp.local.",
          .port = 7422,
          .addresses = {0xC0A80114u, 0x0A000005u},
          .properties = std::move(properties)};
}

TEST(FoundFrom, TakesNameIdAddressesWithThePortAndTheWifiList) {
  const Found found =
      found_from(service({{"name", "Main Stage"}, {"id", "000102030a0b0cff"}, {"wifi", " 192.168.1.7, fe80::1 ,x"}}));
  EXPECT_EQ(found.name, "Main Stage");
  EXPECT_EQ(found.id, "000102030a0b0cff");
  // Stops the test here on a wrong count, since the next lines index both entries.
  ASSERT_EQ(found.addrs.size(), 2u);
  EXPECT_EQ(found.addrs[0].to_string(), "192.168.1.20:7422");
  EXPECT_EQ(found.addrs[1].to_string(), "10.0.0.5:7422");
  // Blanks around entries are trimmed, the unparsable x is skipped and the order is kept. IPv6 is
  // allowed in this list.
  EXPECT_EQ(found.wifi, (std::vector<net::IpAddress>{ip("192.168.1.7"), ip("fe80::1")}));
}

TEST(FoundFrom, MissingOrNonTextPropertiesAreEmpty) {
  // The bytes FF FE are not valid UTF-8, so the name is dropped; id is absent altogether.
  const Found found = found_from(service({{"name", "\xFF\xFEStage"}, {"wifi", ""}}));
  EXPECT_EQ(found.name, "");
  EXPECT_EQ(found.id, "");
  EXPECT_TRUE(found.wifi.empty());
  EXPECT_TRUE(parse_wifi(",, ,").empty());
}

}  // namespace
}  // namespace show_link::advertise
