/*
 * Pins down the battle model's ready-made sample record and the helpers that collect picture
 * links, pick co-hosts and join names. The records are built directly in memory, so no JSON
 * reading is involved. The sample is derived from the time passed in, which lets its times be
 * compared exactly. Link order and the choice of hosts are compared as whole results, so a changed
 * walk order fails as surely as a missing entry.
 */
#include <gtest/gtest.h>

#include "stage_overlay/battle.hpp"

namespace stage_overlay::model {
namespace {

Host host(std::string name, std::string handle, std::string avatar = {}) {
  Host h;
  h.name = std::move(name);
  h.handle = std::move(handle);
  h.avatar = std::move(avatar);
  return h;
}

// Both times hang on the argument: the battle ends 125,000 ms after it and the last gift came
// 1,500 ms before it. Name sizes are counted in bytes, not in visible characters.
TEST(Sample, IsARunningBattleWithTwoTeams) {
  BattleState b = BattleState::sample(1'700'000'000'000);
  EXPECT_TRUE(b.active);
  EXPECT_EQ(b.battle_id, "sample");
  EXPECT_EQ(b.ends_at_ms, 1'700'000'125'000.0);
  ASSERT_EQ(b.teams.size(), 2u);
  const Team& left = b.teams[0];
  const Team& right = b.teams[1];
  EXPECT_EQ(left.side, Side::Left);
  EXPECT_EQ(right.side, Side::Right);
  EXPECT_EQ(left.host_id, "1");
  EXPECT_EQ(right.host_id, "2");
  EXPECT_EQ(left.name.size(), 9u);
  EXPECT_EQ(right.name.size(), 8u);
  EXPECT_EQ(left.score, 48250);
  EXPECT_EQ(right.score, 36900);
  ASSERT_EQ(left.top.size(), 3u);
  ASSERT_EQ(right.top.size(), 3u);
  EXPECT_EQ(left.top[0].id, "11");
  EXPECT_EQ(left.top[0].name.size(), 4u);
  EXPECT_EQ(left.top[1].name.size(), 9u);
  EXPECT_EQ(left.top[2].name, "longnamedsupporter2026");
  EXPECT_EQ(left.top[2].score, 4120);
  EXPECT_EQ(right.top[2].id, "23");
  EXPECT_EQ(right.top[2].name.size(), 3u);
  EXPECT_EQ(right.top[1].score, 8300);
  ASSERT_TRUE(b.last_gift);
  EXPECT_EQ(b.last_gift->user, left.top[0].name);
  EXPECT_EQ(b.last_gift->gift_name, "Lion");
  EXPECT_EQ(b.last_gift->diamonds, 29999);
  EXPECT_EQ(b.last_gift->at_ms, 1'699'999'998'500.0);
  EXPECT_TRUE(b.picture_links().empty());
}

// 1000 - 1500 would be negative, so the gift time is held at 0, while 1500 reaches 0 exactly. The
// end time is unaffected: 1000 + 125,000 = 126,000.
TEST(Sample, GiftTimeStopsAtZero) {
  BattleState b = BattleState::sample(1000);
  EXPECT_EQ(b.ends_at_ms, 126000);
  EXPECT_EQ(b.last_gift->at_ms, 0.0);
  EXPECT_EQ(BattleState::sample(1500).last_gift->at_ms, 0.0);
}

// Within a team the order is its own avatar, its hosts, then its supporters. The host with an
// empty avatar adds no entry.
TEST(PictureLinks, WalksTeamsThenTheLastGift) {
  BattleState b;
  Team t1;
  t1.avatar = "a1";
  t1.hosts = {host("h", "", "c1"), host("h2", "", "")};
  t1.top.push_back({});
  t1.top.back().avatar = "s1";
  Team t2;
  t2.avatar = "a2";
  b.teams = {t1, t2};
  Gift g;
  g.avatar = "ga";
  g.icon = "gi";
  b.last_gift = g;
  EXPECT_EQ(b.picture_links(), (std::vector<std::string_view>{"a1", "c1", "s1", "a2", "ga", "gi"}));
}

// A link is dropped only when it equals the one just before it, so the same link comes back once
// another stands between.
TEST(PictureLinks, DropsOnlyDirectRepeats) {
  BattleState b;
  b.teams.resize(2);
  b.teams[0].avatar = "same";
  b.teams[1].avatar = "same";
  EXPECT_EQ(b.picture_links(), (std::vector<std::string_view>{"same"}));
  b.teams[0].top.push_back({});
  b.teams[0].top.back().avatar = "between";
  EXPECT_EQ(b.picture_links(), (std::vector<std::string_view>{"same", "between", "same"}));
}

// In the first list a handle of only @ signs and blanks counts as no handle, leaving Ana alone,
// and fewer than two gives an empty result. In the second list one of four drops out. The results
// are pointers into t.hosts, so they hold only while that vector is left unchanged.
TEST(TeamHosts, KeepsNamedOrHandledCoHostsFromTwoUp) {
  Team t;
  t.hosts = {host("", "@@ "), host("Ana", "")};
  EXPECT_TRUE(t.team_hosts().empty());
  t.hosts = {host(" \t", "@bo"), host("\xE3\x80\x80", ""), host("Ana", ""), host("", "@@cy")};  // U+3000 is blank
  auto kept = t.team_hosts();
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0], &t.hosts[0]);
  EXPECT_EQ(kept[1], &t.hosts[2]);
  EXPECT_EQ(kept[2], &t.hosts[3]);
}

// The ampersand joins just the last two names, with no comma before it.
TEST(JoinNames, UsesCommasAndAnAmpersand) {
  using V = std::vector<std::string>;
  EXPECT_EQ(join_names(V{}), "");
  EXPECT_EQ(join_names(V{"A"}), "A");
  EXPECT_EQ(join_names(V{"A", "B"}), "A & B");
  EXPECT_EQ(join_names(V{"A", "B", "C"}), "A, B & C");
}

}  // namespace
}  // namespace stage_overlay::model
