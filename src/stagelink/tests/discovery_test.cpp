// Stage discovery on a real network: two network namespaces of the test's own
// joined by a veth pair named "lan0" on both ends, a Stage machine published
// by python3-zeroconf in one, the studio's browser in the other (entered by
// this thread). No traffic leaves the namespaces.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "link_values.hpp"
#include "show_link/advertise/browser.hpp"
#include "stagelink/remembered.hpp"
#include "stagelink/targets.hpp"
#include "test_support/net_namespace.hpp"
#include "test_support/temp_dir.hpp"

namespace stagelink {
namespace {

using namespace std::chrono_literals;
using show_link::advertise::Found;
using test_support::NetNamespace;

constexpr auto kPatience = 30s;

template <typename Condition>
bool wait_until(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// A helper script in a namespace, driven one line at a time.
class Peer {
 public:
  Peer(NetNamespace& ns, const std::string& mode, const std::string& address)
      // Debian's python, where scripts/install-deps puts python3-zeroconf.
      : child_(ns.start({"/usr/bin/python3", "tests/mdns_peer.py", mode, address},
                        {.in = base::Stdio::Pipe, .out = base::Stdio::Pipe})) {
    if (child_.first_line(kPatience) != "ready") throw std::runtime_error("the peer did not start");
  }
  std::string ask(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(child_.child().stdin_fd(), text.data(), text.size()) != static_cast<ssize_t>(text.size()))
      throw std::runtime_error("the peer is gone");
    return child_.first_line(kPatience);
  }

 private:
  test_support::OwnedChild child_;
};

class Discovery : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::can_make_net_namespaces())
      GTEST_SKIP() << "needs root: discovery is tested only inside network namespaces the test makes";
    studio.emplace();
    stage.emplace();
    join(*studio, "lan0", "10.77.0.1", *stage, "lan0", "10.77.0.2");
    studio->run({"ip", "route", "add", "default", "via", "10.77.0.2"});
    stage->run({"ip", "route", "add", "224.0.0.0/4", "dev", "lan0"});
  }

  // A veth pair between two namespaces, each end up, multicast on, addressed.
  static void join(NetNamespace& a, const std::string& a_name, const std::string& a_address, NetNamespace& b,
                   const std::string& b_name, const std::string& b_address) {
    a.run({"ip", "link", "add", a_name, "type", "veth", "peer", "name", b_name, "netns", b.pid()});
    for (auto [ns, name, address] : {std::tuple{&a, a_name, a_address}, std::tuple{&b, b_name, b_address}}) {
      ns->run({"ip", "addr", "add", address + "/24", "dev", name});
      ns->run({"ip", "link", "set", name, "multicast", "on", "up"});
    }
  }

  std::optional<NetNamespace> studio;
  std::optional<NetNamespace> stage;
};

using stagelink_test::texts;

TEST_F(Discovery, APublishedMachineIsFoundChangedRemovedAndDialledInOrder) {
  Peer peer(*stage, "publish", "10.77.0.2");
  test_support::InNetNamespace inside(*studio);
  auto browser = show_link::advertise::browse();
  ASSERT_TRUE(browser) << browser.error();
  EXPECT_TRUE(browser->found().empty());
  auto finder = std::make_shared<FinderSlot>();
  finder->browser.emplace(std::move(*browser));
  const auto found = [&] {
    std::lock_guard lock(finder->mutex);
    return finder->browser->found();
  };

  // The id is the key id of the pinned key below; 10.99.0.5 shares fewer
  // leading bits with the studio's 10.77.0.1 than 10.77.0.2 does.
  ASSERT_EQ(peer.ask("publish Main Stage|000102030a0b0cff| 10.77.0.2 , fe80::1|10.99.0.5,10.77.0.2"), "ok");
  ASSERT_TRUE(wait_until([&] { return found().size() == 1 && found()[0].addrs.size() == 2; }));
  const Found machine = found()[0];
  EXPECT_EQ(machine.name, "Main Stage");
  EXPECT_EQ(machine.id, "000102030a0b0cff");
  std::vector<std::string> addrs = texts(machine.addrs);
  std::ranges::sort(addrs);
  EXPECT_EQ(addrs, (std::vector<std::string>{"10.77.0.2:7422", "10.99.0.5:7422"}));
  EXPECT_EQ(machine.wifi, (std::vector<show_link::net::IpAddress>{*show_link::net::IpAddress::parse("10.77.0.2"),
                                                                  *show_link::net::IpAddress::parse("fe80::1")}));

  // The dial list: this computer, the machine's addresses (not on its Wi-Fi
  // list first), then the remembered ones.
  EXPECT_EQ(own_ipv4(), 0x0A4D0001u);
  test_support::TempDir dir;
  const auto file = dir.path() / "stage-link.json";
  auto stage_key = std::make_shared<StageKeySlot>();
  stage_key->key = show_link::crypto::Key{0x00, 0x01, 0x02, 0x03, 0x0a, 0x0b, 0x0c, 0xff};
  remember(file, *stage_key->key, *show_link::net::Address::parse("10.1.1.1:7422"));
  EXPECT_EQ(texts(make_targets(file, finder, stage_key)()),
            (std::vector<std::string>{"127.0.0.1:7422", "10.99.0.5:7422", "10.77.0.2:7422", "10.1.1.1:7422"}));

  ASSERT_EQ(peer.ask("publish Other Stage|000102030a0b0cff||10.77.0.2"), "ok");
  ASSERT_TRUE(wait_until([&] { return found().size() == 1 && found()[0].name == "Other Stage"; }));
  EXPECT_TRUE(found()[0].wifi.empty());

  ASSERT_EQ(peer.ask("withdraw"), "ok");
  ASSERT_TRUE(wait_until([&] { return found().empty(); }));

  const auto before = std::chrono::steady_clock::now();
  std::move(*finder->browser).stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 250ms);
}

TEST_F(Discovery, RefusedInterfacesCarryNoQuery) {
  NetNamespace outside;
  join(*studio, "docker0", "172.17.0.1", outside, "lan0", "172.17.0.2");
  Peer on_lan(*stage, "listen", "10.77.0.2");
  Peer on_docker(outside, "listen", "172.17.0.2");
  {
    test_support::InNetNamespace inside(*studio);
    auto browser = show_link::advertise::browse();
    ASSERT_TRUE(browser) << browser.error();
    // Three rounds of queries on the accepted interface.
    ASSERT_TRUE(wait_until([&] { return std::stoi(on_lan.ask("count")) >= 3; }));
    std::move(*browser).stop();
    EXPECT_EQ(on_docker.ask("count"), "0");

    // The listener does hear what is sent there: a packet of our own.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    in_addr via{};
    inet_pton(AF_INET, "172.17.0.1", &via);
    ASSERT_EQ(::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &via, sizeof via), 0);
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(5353);
    inet_pton(AF_INET, "224.0.0.251", &group.sin_addr);
    const char marker[] = "_stagelink marker";
    ASSERT_GT(::sendto(fd, marker, sizeof marker, 0, reinterpret_cast<const sockaddr*>(&group), sizeof group), 0);
    ::close(fd);
  }
  EXPECT_TRUE(wait_until([&] { return on_docker.ask("count") == "1"; }));
}

}  // namespace
}  // namespace stagelink
