#include "stagelink/targets.hpp"

#include <gtest/gtest.h>

#include "link_values.hpp"
#include "show_link/peer/key_id.hpp"
#include "stagelink/remembered.hpp"

namespace stagelink {
namespace {

using show_link::advertise::Found;
using show_link::net::Address;

// Takes only texts that parse, since the result is dereferenced without a check.
std::vector<Address> addrs(std::initializer_list<const char*> texts) {
  std::vector<Address> out;
  for (const char* text : texts) out.push_back(*Address::parse(text));
  return out;
}

using stagelink_test::texts;

using stagelink_test::key;

constexpr std::uint32_t kOwn = 0xC0A80107;  // 192.168.1.7

TEST(OrderTargets, DialListsFromTheirInputs) {
  const Found plain{.name = "A", .id = "x", .addrs = addrs({"10.0.0.5:7422", "192.168.1.20:7422"}), .wifi = {}};
  Found on_wifi = plain;
  on_wifi.wifi = {*show_link::net::IpAddress::parse("192.168.1.20")};
  const Found pinned_one{
      .name = "B", .id = show_link::peer::key_id(key(7)), .addrs = addrs({"10.9.9.9:7422"}), .wifi = {}};
  const struct {
    const char* what;
    std::vector<Found> found;
    std::optional<show_link::crypto::Key> pinned;
    std::optional<std::uint32_t> own;
    std::vector<Address> remembered;
    std::vector<std::string> expected;
  } cases[] = {
      {"nothing known", {}, std::nullopt, kOwn, {}, {"127.0.0.1:7422"}},
      {"nothing known, no own address", {}, key(7), std::nullopt, {}, {"127.0.0.1:7422"}},
      {"longest common prefix first",
       {plain},
       std::nullopt,
       kOwn,
       {},
       {"127.0.0.1:7422", "192.168.1.20:7422", "10.0.0.5:7422"}},
      {"the Wi-Fi list before the prefix",
       {on_wifi},
       std::nullopt,
       kOwn,
       {},
       {"127.0.0.1:7422", "10.0.0.5:7422", "192.168.1.20:7422"}},
      {"no own address keeps the announced order",
       {plain},
       std::nullopt,
       std::nullopt,
       {},
       {"127.0.0.1:7422", "10.0.0.5:7422", "192.168.1.20:7422"}},
      {"the pinned machine first",
       {plain, pinned_one},
       key(7),
       kOwn,
       {},
       {"127.0.0.1:7422", "10.9.9.9:7422", "192.168.1.20:7422", "10.0.0.5:7422"}},
      {"another pinned key changes nothing",
       {plain, pinned_one},
       key(8),
       kOwn,
       {},
       {"127.0.0.1:7422", "192.168.1.20:7422", "10.0.0.5:7422", "10.9.9.9:7422"}},
      {"remembered last, without repeats",
       {plain},
       key(7),
       kOwn,
       addrs({"10.0.0.5:7422", "127.0.0.1:7422", "10.1.1.1:7422", "[fe80::1]:7422"}),
       {"127.0.0.1:7422", "192.168.1.20:7422", "10.0.0.5:7422", "10.1.1.1:7422", "[fe80::1]:7422"}},
      {"another port is another target",
       {},
       std::nullopt,
       kOwn,
       addrs({"127.0.0.1:7423"}),
       {"127.0.0.1:7422", "127.0.0.1:7423"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(texts(order_targets(c.found, c.pinned, c.own, c.remembered)), c.expected) << c.what;
}

TEST(MakeTargets, ReadsTheSlotsAndTheFileOfThePinnedKey) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "stagelink-targets";
  // An address left by an earlier run would change the lists below.
  std::filesystem::remove_all(dir);
  const auto file = dir / "stage-link.json";
  remember(file, key(7), *Address::parse("10.1.1.1:7422"));
  auto finder = std::make_shared<FinderSlot>();
  auto stage_key = std::make_shared<StageKeySlot>();
  const auto targets = make_targets(file, finder, stage_key);
  // Without a pinned key the remembered address stays out, though the file has it.
  EXPECT_EQ(texts(targets()), std::vector<std::string>{"127.0.0.1:7422"});
  stage_key->key = key(7);
  // The same callable now gives a longer list, so the key is read at each call and not when it was
  // made.
  EXPECT_EQ(texts(targets()), (std::vector<std::string>{"127.0.0.1:7422", "10.1.1.1:7422"}));
  EXPECT_EQ(texts(make_targets(std::nullopt, finder, stage_key)()), std::vector<std::string>{"127.0.0.1:7422"});
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace stagelink
