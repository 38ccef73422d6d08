// Telling from LIVE Zovuzo's connections whether the user is streaming.
#include <gtest/gtest.h>

#include "answering_host.hpp"
#include "tls/live.hpp"

namespace tls::flow {
namespace {

using Ports = std::vector<std::uint16_t>;

TEST(LsofPorts, ReadsTheRemotePortOfEachConnectionLine) {
  const std::string output =
      "COMMAND     PID USER   FD   TYPE DEVICE SIZE/OFF NODE NAME\n"
      "TikTok\\x20 812 anna   31u  IPv4 0x1      0t0  TCP 10.0.0.2:50512->203.0.113.9:1935 (ESTABLISHED)\n"
      "TikTok\\x20 812 anna   32u  IPv6 0x2      0t0  TCP [fe80::1]:50600->[2001:db8::7]:443 (ESTABLISHED)\n"
      "TikTok\\x20 812 anna   33u  IPv4 0x3      0t0  TCP 127.0.0.1:9000 (LISTEN)\n"
      "TikTok\\x20 812 anna   34u  IPv4 0x4      0t0  TCP 10.0.0.2:50513->203.0.113.9:+1935\n"
      "TikTok\\x20 812 anna   35u  IPv4 0x5      0t0  TCP 10.0.0.2:50514->203.0.113.9:65536 (ESTABLISHED)\n"
      "TikTok\\x20 812 anna   36u  IPv4 0x6      0t0  TCP 10.0.0.2:50515->203.0.113.9: (ESTABLISHED)\n"
      "TikTok\\x20 812 anna   37u  IPv4 0x7      0t0  TCP 10.0.0.2:50516->nocolon (ESTABLISHED)\n"
      "TikTok\\x20 812 anna   38u  IPv4 0x8      0t0  TCP 10.0.0.2:50517->\n"
      "TikTok\\x20 812 anna   39u  IPv4 0x9      0t0  TCP 10.0.0.2:50518->203.0.113.9:12a (ESTABLISHED)\n"
      "TikTok\\x20 813 anna   31u  IPv4 0xa      0t0  TCP 10.0.0.2:50519->203.0.113.9:1935 (ESTABLISHED)\r\n"
      "TikTok\\x20 813 anna   32u  IPv4 0xb      0t0  TCP 10.0.0.2:50520-> \t203.0.113.9:0";
  EXPECT_EQ(lsof_ports(output), (Ports{1935, 443, 1935, 1935, 0}));
  EXPECT_EQ(lsof_ports(""), Ports{});
}

TEST(LiveFrom, OnlyPort1935IsLiveAndNoListIsUnknown) {
  EXPECT_EQ(live_from(std::nullopt), Live::Unknown);
  EXPECT_EQ(live_from(Ports{}), Live::NotLive);
  EXPECT_EQ(live_from(Ports{443}), Live::NotLive);
  EXPECT_EQ(live_from(Ports{443, 1935}), Live::Live);
}

// A stream that cannot be ruled out counts as live, so the flow never closes it.
TEST(LiveTest, HoldsWhileRunningUnlessTheConnectionsRuleAStreamOut) {
  struct Case {
    bool running;
    std::optional<Ports> ports;
    bool live;
  };
  for (const Case& c : {Case{false, Ports{1935}, false}, Case{true, std::nullopt, true}, Case{true, Ports{}, false},
                        Case{true, Ports{443}, false}, Case{true, Ports{443, 1935}, true}}) {
    const testing::AnsweringHost host([&] { return c.running; }, [&] { return c.ports; });
    EXPECT_EQ(live_test(host), c.live) << c.running << " " << (c.ports ? c.ports->size() : 99);
  }
}

}  // namespace
}  // namespace tls::flow
