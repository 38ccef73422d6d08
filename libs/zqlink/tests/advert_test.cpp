// The advert on a real network: two network namespaces of the test's own
// joined by a veth pair, the sender in one (entered by this thread), a
// python3-zeroconf browser in the other. No traffic leaves the namespaces.
#include <gtest/gtest.h>

#include <chrono>

#include "test_support/net_namespace.hpp"
#include "zqlink/discovery.hpp"
#include "zqlink/sender.hpp"

namespace zqlink {
namespace {

using namespace std::chrono_literals;
using test_support::NetNamespace;

TEST(Sanitize, EachCharacterOutsideAsciiLettersAndDigitsBecomesOneDash) {
  const std::pair<const char*, const char*> cases[] = {
      {"Studio One", "Studio-One"},
      {"Anna's Mac", "Anna-s-Mac"},
      {"Zo\xC3\xAB 2", "Zo--2"},           // a two-byte letter counts once
      {"\xF0\x9F\x8E\xA5 cam", "--cam"},    // so does a four-byte one
      {"MiXeD", "MiXeD"},
      {"", "zqlink"},
  };
  for (const auto& [name, host] : cases) EXPECT_EQ(discovery::sanitize(name), host) << name;
}

class Advert : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::can_make_net_namespaces())
      GTEST_SKIP() << "needs root: the advert is tested only inside network namespaces the test makes";
    studio.emplace();
    receiver.emplace();
    test_support::join_lan(*studio, "10.78.0.1", *receiver, "10.78.0.2");
  }

  std::optional<NetNamespace> studio;
  std::optional<NetNamespace> receiver;
};

TEST_F(Advert, ABrowserFindsTheSenderWithItsPortTextAndHostAndSeesItWithdrawn) {
  // Debian's python, where scripts/install-deps puts python3-zeroconf.
  test_support::OwnedChild browser = receiver->start({"/usr/bin/python3", "tests/zqlink_browse.py", "10.78.0.2"},
                                                   {.in = base::Stdio::Pipe, .out = base::Stdio::Pipe});
  ASSERT_EQ(browser.first_line(30s), "ready");

  std::shared_ptr<sender::ZqlinkSender> sender;
  {
    test_support::InNetNamespace inside(*studio);
    auto started = sender::ZqlinkSender::start("Studio One's cam");
    ASSERT_TRUE(started) << started.error();
    sender = *started;
  }
  EXPECT_EQ(browser.first_line(30s), "found Studio One's cam._zqlink._tcp.local. " + std::to_string(sender->port()) +
                                         " 1 Studio-One-s-cam.local. 10.78.0.1");
  sender->stop();
  EXPECT_EQ(browser.first_line(30s), "removed Studio One's cam._zqlink._tcp.local.");
}

}  // namespace
}  // namespace zqlink
