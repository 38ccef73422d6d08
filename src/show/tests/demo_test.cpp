// The practice show's audience as a pure value: seeded names and items, the
// display names, the faces, the battle phases and the backlog cap.
#include "show/demo/demo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace show::demo {
namespace {

// Times are in microseconds, so a step is a tenth of a second.
constexpr std::uint64_t kSecond = 1'000'000;
constexpr std::uint64_t kStep = 100'000;

// The reference points into the item, which has to outlive it. The lambda spells out its return
// type because a deduced one would copy the string and leave the caller with a dangling reference.
const std::string& viewer_of(const Item& item) {
  return std::visit(
      [](const auto& event) -> const std::string& {
        if constexpr (std::is_same_v<std::decay_t<decltype(event)>, Gift>) return event.sender;
        else return event.viewer;
      },
      item);
}

// Both generators are asked at the same times, since what due() hands out depends on the earlier
// calls as well as on the seed. The set drops duplicates, so its size proves that the names are
// distinct.
TEST(Demo, TheSameSeedGivesTheSameAudienceAndItems) {
  Demo a = Demo::create(42, 0);
  Demo b = Demo::create(42, 0);
  ASSERT_EQ(a.viewers(), b.viewers());
  EXPECT_EQ(std::set<std::string>(a.viewers().begin(), a.viewers().end()).size(), Demo::kViewers);
  for (const std::string& name : a.viewers()) EXPECT_TRUE(viewers::is_demo_user(name)) << name;
  EXPECT_NE(Demo::create(43, 0).viewers(), a.viewers());

  std::size_t items = 0;
  for (std::uint64_t t = 0; t <= 300 * kSecond; t += kStep) {
    const auto from_a = a.due(t);
    ASSERT_EQ(from_a, b.due(t)) << t;
    items += from_a.size();
    for (const Item& item : from_a)
      EXPECT_NE(std::ranges::find(a.viewers(), viewer_of(item)), a.viewers().end());
  }
  EXPECT_GT(items, 200u);
}

// A nickname loses its trailing digits, turns hyphens into spaces and capitalises each word:
// "a-b-c7" becomes "A B C".
TEST(Demo, NicknamesAndPracticeViewers) {
  struct Nick {
    const char* name;
    const char* shown;
  };
  for (const auto& [name, shown] : std::vector<Nick>{
           {"luna-beats42", "Luna Beats"}, {"nikos-party", "Nikos Party"}, {"a-b-c7", "A B C"}, {"Zed", "Zed"}})
    EXPECT_EQ(nickname(name), shown) << name;

  struct Practice {
    const char* name;
    bool practice;
  };
  // A practice name is two known lower-case words joined by one hyphen, with optional digits at
  // the very end. "luna-7beats" fails because its digits come too early, "luna-beatz" because the
  // second word is unknown.
  for (const auto& [name, practice] : std::vector<Practice>{{"luna-beats", true},
                                                        {"luna-beats7", true},
                                                        {"luna-beats123", true},
                                                        {"noah-neon10", true},
                                                        {"Luna-beats", false},
                                                        {"luna-beatz", false},
                                                        {"luna", false},
                                                        {"luna-7beats", false},
                                                        {"luna-beats-x", false},
                                                        {"-beats", false}})
    EXPECT_EQ(viewers::is_demo_user(name), practice) << name;
}

// A face belongs to the viewer at the same index. With three faces, position 1 gets faces[1] and
// position 5 gets none. The sender is drawn at random, so up to 5000 gifts are made until both
// positions have turned up.
TEST(Demo, GiftersWearTheFaceOfTheirPosition) {
  const std::vector<recent_gifters::Face> faces = {{"Zero", "zero", "https://p/0"}, {"", "one", "https://p/1"},
                                                   {"Two", "two", ""}};
  Demo demo = Demo::create(7, 0).with_faces(faces);
  const std::vector<std::string> viewers = demo.viewers();
  bool saw_one = false, saw_five = false;
  for (int i = 0; i < 5000 && !(saw_one && saw_five); ++i) {
    const Gift gift = demo.gift(0, false);
    const auto position = std::ranges::find(viewers, gift.sender) - viewers.begin();
    if (position == 1) {
      saw_one = true;
      EXPECT_EQ(gift.face, faces[1]);
    } else if (position == 5) {
      saw_five = true;
      EXPECT_EQ(gift.face, std::nullopt);
    }
  }
  EXPECT_TRUE(saw_one && saw_five);

  // The second argument asks for a battle's opening gift, which comes from the first viewer and
  // therefore wears faces[0].
  const Gift opener = demo.gift(1, true);
  EXPECT_EQ(opener.sender, viewers.front());
  EXPECT_EQ(opener.face, faces[0]);
  EXPECT_TRUE(opener.coins >= 100 && opener.coins < 10000) << opener.coins;
  EXPECT_TRUE(opener.count >= 1 && opener.count <= 3);
}

TEST(Demo, BattlesComeEverySeventyFiveToOneHundredFiftySecondsAndQuickenEverything) {
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    Demo demo = Demo::create(seed, 0);
    std::uint64_t t = 0;
    // The battle starts inside due(), so the phase is read again after each call. The break skips
    // the increment and leaves t at the poll that began the battle. The 200 s bound ends the loop
    // if none comes.
    for (; !demo.in_battle() && t <= 200 * kSecond; t += kStep) {
      const auto items = demo.due(t);
      if (demo.in_battle()) {
        ASSERT_FALSE(items.empty());
        const auto* opener = std::get_if<Gift>(&items.front());
        ASSERT_TRUE(opener);
        EXPECT_EQ(opener->sender, demo.viewers().front());
        break;
      }
    }
    ASSERT_TRUE(demo.in_battle()) << seed;
    EXPECT_GE(t, 75 * kSecond);
    // Polling can notice the start up to one step late.
    EXPECT_LE(t, 150 * kSecond + kStep);
    const std::uint64_t began = t;
    EXPECT_GE(demo.battle_end(), began + 10 * kSecond);
    EXPECT_LE(demo.battle_end(), began + 20 * kSecond);

    std::size_t members = 0;
    // The poll that ends the battle is still followed by one increment, so the end was seen at t -
    // kStep, which the lines below use.
    for (t += kStep; demo.in_battle(); t += kStep)
      for (const Item& item : demo.due(t)) members += std::holds_alternative<Member>(item);
    const double seconds = static_cast<double>(t - kStep - began) / kSecond;
    EXPECT_GE(seconds, 10.0);
    // 20 s at most for the battle, plus two steps of slack for polling.
    EXPECT_LE(seconds, 20.2);
    // About one member a second during the battle (one per four seconds otherwise).
    EXPECT_GT(members / seconds, 0.4) << seed;
    EXPECT_LT(members / seconds, 2.5) << seed;

    // The normal rates are planned anew from the battle's end.
    const std::uint64_t ended = t - kStep;
    EXPECT_GE(demo.next_battle(), ended + 75 * kSecond);
    EXPECT_LE(demo.next_battle(), ended + 150 * kSecond);
    // A time planned at the battle's pace and already past would otherwise come due at once.
    for (std::size_t kind = 0; kind < Demo::kKinds; ++kind) EXPECT_GT(demo.next_time(kind), ended);
    members = 0;
    // A minute at one member per four seconds gives about 15. The battle's pace would give about
    // 60, so a limit of 40 tells the two apart.
    for (; t < ended + 60 * kSecond; t += kStep)
      for (const Item& item : demo.due(t)) members += std::holds_alternative<Member>(item);
    EXPECT_LT(members, 40u) << seed;
  }
}

TEST(Demo, ALongStallGivesAtMostTwentyItemsOfAKind) {
  Demo demo = Demo::create(5, 0);
  // One microsecond before the battle is due, a single call covers the whole quiet stretch without
  // starting the battle and its faster rates.
  const std::uint64_t late = demo.next_battle() - 1;  // 75 s or more with nothing taken
  const auto items = demo.due(late);
  std::array<std::size_t, 6> per_kind{};
  // The variant index tells the item types apart, but three gift kinds share one type, so their
  // joint limit is 3 x 20 = 60.
  for (const Item& item : items) ++per_kind[item.index()];
  EXPECT_EQ(per_kind[1], 20u);  // likes: about 50 were due
  for (const std::size_t count : per_kind) EXPECT_LE(count, 60u);  // gifts are three kinds
  EXPECT_LE(per_kind[0], 20u);
  EXPECT_LE(per_kind[2], 20u);
  // What exceeds the cap is dropped and not kept for the next call: each kind is already planned
  // past the late moment.
  for (std::size_t kind = 0; kind < Demo::kKinds; ++kind) EXPECT_GT(demo.next_time(kind), late) << kind;
  EXPECT_FALSE(demo.in_battle());
}

}  // namespace
}  // namespace show::demo
