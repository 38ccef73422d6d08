/*
 * Checks the rules that turn gifts, beats, joins, likes and hand movement into show moments. Small
 * and medium gifts are answered at once by gift(), while a gift of 1000 or more becomes a waiting
 * takeover that a later beat() or tick() fires. After a takeover a gap runs, during which further
 * big gifts queue. Every call carries its own time, so the state left by earlier calls decides
 * each result and the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "showdirector/picker.hpp"

namespace showdirector::picker {
namespace {

using types::milliseconds;
using types::seconds;
using Moments = std::vector<Moment>;

// One step of a cooldown case: a gift of this value at this time, and what gift() must return for
// it.
struct Gift {
  Time at;
  std::uint64_t value;
  std::optional<Moment> moment;
};

TEST(Picker, GiftValueChoosesTheMoment) {
  struct Case {
    std::uint64_t value;
    std::optional<Moment> moment;
    bool waits;
    bool finale;
  };
  // The limits are inclusive from below: 100 starts the powers, 1000 the takeovers, 10'000 the
  // finales. A takeover returns no moment from gift() because it has to wait first.
  const Case cases[] = {
      {0, moment::Spark{"ann"}, false, false},     {99, moment::Spark{"ann"}, false, false},
      {100, moment::Power{"ann"}, false, false},   {999, moment::Power{"ann"}, false, false},
      {1000, std::nullopt, true, false},           {9999, std::nullopt, true, false},
      {10'000, std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    Picker picker;
    EXPECT_EQ(picker.gift("ann", c.value, seconds(10)), c.moment) << c.value;
    ASSERT_EQ(picker.takeover().has_value(), c.waits) << c.value;
    if (c.waits) {
      // Due eight beats after the gift; at the starting tempo of 120 that is 4 s, so 10 s becomes
      // 14 s.
      EXPECT_EQ(picker.takeover(), (Waiting{"ann", seconds(14), c.finale})) << c.value;
    }
  }
}

TEST(Picker, GiftCooldownsRunPerSize) {
  struct Case {
    const char* why;
    std::vector<Gift> gifts;
  };
  // A cooldown runs from the last moment given, not from the last gift. The gift refused at 300 ms
  // does not delay the one at 400 ms, and that one starts the wait which ends at 800 ms. In the
  // last case the gift of 1000 returns nothing because it goes to wait as a takeover.
  const Case cases[] = {
      {"small gifts 0.4 s apart",
       {{0, 50, moment::Spark{"u"}}, {milliseconds(300), 50, std::nullopt}, {milliseconds(400), 50, moment::Spark{"u"}},
        {milliseconds(500), 50, std::nullopt}, {milliseconds(800), 50, moment::Spark{"u"}}}},
      {"medium gifts 2 s apart",
       {{0, 100, moment::Power{"u"}}, {milliseconds(1999), 999, std::nullopt}, {seconds(2), 999, moment::Power{"u"}}}},
      {"the sizes cool down apart",
       {{0, 99, moment::Spark{"u"}}, {milliseconds(100), 100, moment::Power{"u"}},
        {milliseconds(200), 1000, std::nullopt}}},
  };
  for (const Case& c : cases) {
    Picker picker;
    for (const Gift& gift : c.gifts) {
      EXPECT_EQ(picker.gift("u", gift.value, gift.at), gift.moment) << c.why << " at " << gift.at;
    }
  }
}

TEST(Picker, DropCooldownAndHold) {
  Picker picker;
  EXPECT_EQ(picker.drop(seconds(1)), Moment{moment::Drop{}});
  // The drop at 1 s cools for 8 s, so 8.999 s is refused and 9 s passes.
  EXPECT_EQ(picker.drop(milliseconds(8999)), std::nullopt);
  EXPECT_TRUE(picker.cooling(Kind::Drop, milliseconds(8999)));
  EXPECT_EQ(picker.drop(seconds(9)), Moment{moment::Drop{}});
  picker.toggle_hold();
  EXPECT_EQ(picker.drop(seconds(30)), std::nullopt);
  EXPECT_FALSE(picker.cooling(Kind::Drop, seconds(30))) << "a drop refused on hold starts no cooldown";
}

TEST(Picker, TakeoverFiresAtItsDueTimeWithoutDownbeats) {
  Picker picker;
  picker.gift("ann", 1000, seconds(10));
  // The last field of the Takeover tells whether a downbeat fired it, so it is false when tick()
  // does so at the due time. The gap then runs 15 s from the firing at 14 s.
  EXPECT_EQ(picker.tick(milliseconds(13'999)), Moments{});
  EXPECT_EQ(picker.beat(false, milliseconds(13'999), 120), Moments{}) << "a plain beat does not fire it";
  EXPECT_EQ(picker.tick(seconds(14)), (Moments{moment::Takeover{"ann", false, false}}));
  EXPECT_EQ(picker.gap_until(), seconds(29));
  EXPECT_FALSE(picker.takeover());
}

TEST(Picker, TakeoverFiresOnTheFirstDownbeatAfterTheGap) {
  Picker picker;
  picker.gift("ann", 10'000, seconds(10));
  EXPECT_EQ(picker.beat(true, milliseconds(10'500), 120), (Moments{moment::Takeover{"ann", true, true}}))
      << "waiting, not yet due, fires on a downbeat";
  EXPECT_EQ(picker.gap_until(), milliseconds(30'500)) << "a finale's gap is 20 s";
  // Bob's gift falls into the gap and queues. The tick that ends the gap gives no moment but moves
  // him from the queue to the waiting place, and his eight beats count from then: 30.5 + 4 = 34.5
  // s. The downbeat at 31 s fires him earlier, so the new gap ends at 31 + 15 = 46 s.
  picker.gift("bob", 1000, seconds(11));
  EXPECT_EQ(picker.takeover(), std::nullopt) << "a gift in the gap queues";
  EXPECT_EQ(picker.queued(), 1u);
  EXPECT_EQ(picker.beat(true, seconds(30), 120), Moments{}) << "the gap still runs";
  EXPECT_EQ(picker.tick(milliseconds(30'500)), Moments{}) << "after the gap bob starts waiting";
  EXPECT_EQ(picker.takeover(), (Waiting{"bob", milliseconds(34'500), false}));
  EXPECT_EQ(picker.beat(true, seconds(31), 120), (Moments{moment::Takeover{"bob", false, true}}));
  EXPECT_EQ(picker.gap_until(), seconds(46));
}

TEST(Picker, BigGiftsQueueAndExpireIntoPowers) {
  Picker picker;
  // Only one takeover waits at a time: a takes the place, b and c queue behind it.
  picker.gift("a", 1000, seconds(10));
  picker.gift("b", 1000, milliseconds(10'200));
  picker.gift("c", 1000, milliseconds(10'400));
  EXPECT_EQ(picker.queued(), 2u);
  struct Step {
    Time at;
    Moments moments;
    std::optional<std::string> waiting;
  };
  // Firing a at 14 s opens a gap until 29 s, when b starts waiting with 33 s as its due time.
  // Firing b opens the next gap until 48 s, but c was queued at 10.4 s and its 30 s end at 40.4 s,
  // within that gap. It then gets a power instead of a takeover.
  const Step steps[] = {
      {seconds(14), {moment::Takeover{"a", false, false}}, std::nullopt},
      {milliseconds(28'999), {}, std::nullopt},
      {seconds(29), {}, "b"},  // the 15-s gap is over
      {seconds(33), {moment::Takeover{"b", false, false}}, std::nullopt},
      {milliseconds(40'399), {}, std::nullopt},
      {milliseconds(40'400), {moment::Power{"c"}}, std::nullopt},  // queued 30 s without its turn
  };
  for (const Step& step : steps) {
    EXPECT_EQ(picker.tick(step.at), step.moments) << step.at;
    EXPECT_EQ(picker.takeover() ? std::optional(picker.takeover()->user) : std::nullopt, step.waiting) << step.at;
  }
  EXPECT_EQ(picker.queued(), 0u);
}

TEST(Picker, QueueHoldsEightThenGivesPowers) {
  Picker picker;
  // The first gift takes the waiting place and so does not count towards the queue of eight. The
  // tenth big gift is answered at once with a power, whatever its size.
  picker.gift("first", 1000, 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(picker.gift("q" + std::to_string(i), 1000, 0), std::nullopt);
  EXPECT_EQ(picker.queued(), Picker::kQueueLimit);
  EXPECT_EQ(picker.gift("late", 5000, 0), Moment{moment::Power{"late"}});
  EXPECT_EQ(picker.queued(), Picker::kQueueLimit);
}

TEST(Picker, HoldStopsEveryMoment) {
  Picker picker;
  picker.gift("a", 1000, 0);
  picker.gift("b", 1000, 0);
  picker.add_join();
  picker.add_likes(1000);
  picker.toggle_hold();
  ASSERT_TRUE(picker.hold());
  EXPECT_EQ(picker.gift("c", 50, seconds(1)), std::nullopt);
  // This beat is a downbeat and also lies past the takeover's due time of 4 s, so nothing but the
  // hold keeps a, the join and the likes from firing.
  EXPECT_EQ(picker.beat(true, seconds(5), 90), Moments{});
  EXPECT_EQ(picker.bpm(), 90) << "the tempo still follows";
  EXPECT_EQ(picker.hands(9, seconds(5)), std::nullopt);
  // The queue keeps ageing on hold: b runs out after 30 s and is lost, while the waiting a is kept
  // and fires with the first tick after the hold ends.
  EXPECT_EQ(picker.tick(seconds(40)), Moments{}) << "b's expiry gives no power on hold";
  EXPECT_EQ(picker.queued(), 0u);
  EXPECT_TRUE(picker.takeover()) << "a still waits";
  picker.toggle_hold();
  EXPECT_EQ(picker.tick(seconds(41)), (Moments{moment::Takeover{"a", false, false}}));
}

TEST(Picker, TempoTakesOnlyFiniteValuesAbove20) {
  struct Case {
    float bpm;
    double kept;
    Time eight_beats;
  };
  // Eight beats last 480 / bpm seconds: 8 s at 60, and 23.414634 s at 20.5, written here in
  // microseconds. A refused tempo leaves the 120 in place, which gives 4 s. The limit of 20 is
  // itself refused.
  const Case cases[] = {
      {20, 120, seconds(4)},
      {20.5f, 20.5, 23'414'634},
      {60, 60, seconds(8)},
      {std::nanf(""), 120, seconds(4)},
      {std::numeric_limits<float>::infinity(), 120, seconds(4)},
      {-90, 120, seconds(4)},
  };
  for (const Case& c : cases) {
    Picker picker;
    picker.beat(false, 0, c.bpm);
    EXPECT_EQ(picker.bpm(), c.kept) << c.bpm;
    picker.gift("ann", 1000, seconds(10));
    EXPECT_EQ(picker.takeover()->due, seconds(10) + c.eight_beats) << c.bpm;
  }
}

TEST(Picker, JoinsAddUpDuringTheJoinWaveCooldown) {
  Picker picker;
  const auto joins = [&](int count) {
    for (int i = 0; i < count; ++i) picker.add_join();
  };
  joins(3);
  // The wave at 1 s cools for 4 s. The joins of the refused beats are kept, so 2 + 1 = 3 show at 5
  // s, and showing them sets the count back to zero.
  EXPECT_EQ(picker.beat(false, seconds(1), 120), (Moments{moment::JoinWave{3}}));
  joins(2);
  EXPECT_EQ(picker.beat(false, seconds(2), 120), Moments{});
  joins(1);
  EXPECT_EQ(picker.beat(false, milliseconds(4999), 120), Moments{});
  EXPECT_EQ(picker.joins(), 3u);
  EXPECT_EQ(picker.beat(false, seconds(5), 120), (Moments{moment::JoinWave{3}}));
  EXPECT_EQ(picker.joins(), 0u);
}

TEST(Picker, LikesMilestoneIsTheHighestThousandCrossed) {
  struct Case {
    std::uint64_t before, added;
    std::optional<std::uint64_t> milestone;
  };
  // 900 + 2500 = 3400 crosses 1000, 2000 and 3000, and the highest one is kept. 1000 + 999 = 1999
  // crosses nothing new, since reaching 1000 exactly has already counted.
  const Case cases[] = {
      {900, 2500, 3000}, {900, 99, std::nullopt}, {900, 100, 1000}, {1000, 999, std::nullopt}, {0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    Picker picker;
    picker.add_likes(c.before);
    picker.beat(true, 0, 120);  // shows and clears a milestone of `before`
    picker.add_likes(c.added);
    EXPECT_EQ(picker.milestone(), c.milestone) << c.before << " + " << c.added;
    EXPECT_EQ(picker.likes_total(), c.before + c.added);
  }
}

TEST(Picker, LikesMilestoneWaitsForADownbeatAndItsCooldown) {
  Picker picker;
  picker.add_likes(1200);
  EXPECT_EQ(picker.beat(false, seconds(1), 120), Moments{});
  EXPECT_EQ(picker.beat(true, seconds(2), 120), (Moments{moment::Likes{1000}}));
  // The total goes to 2200 and then 3200, so the 2000 that was held back gives way to 3000. The
  // cooldown from 2 s ends at 22 s, and that very time is allowed.
  picker.add_likes(1000);
  EXPECT_EQ(picker.beat(true, seconds(7), 120), Moments{}) << "within 20 s of the last";
  picker.add_likes(1000);  // a later crossing replaces the waiting one
  EXPECT_EQ(picker.beat(true, seconds(22), 120), (Moments{moment::Likes{3000}}));
}

TEST(Picker, DownbeatGivesTakeoverThenJoinWaveThenLikes) {
  Picker picker;
  picker.gift("ann", 1000, 0);
  picker.add_join();
  picker.add_likes(1000);
  // The comparison covers the order too: one downbeat may give several moments, and they must come
  // in this sequence.
  EXPECT_EQ(picker.beat(true, seconds(1), 120),
            (Moments{moment::Takeover{"ann", false, true}, moment::JoinWave{1}, moment::Likes{1000}}));
}

TEST(Picker, HandsRiseAtSixAndFallBelowTwoAndAHalf) {
  struct Step {
    Time at;
    double level;
    bool fires;
    bool up;
  };
  const double nan = std::nan("");
  // Two limits keep a level that hovers between them from firing again and again: 6 or more raises
  // the hands, less than 2.5 lowers them, and 2.5 itself changes nothing. NaN leaves the state as
  // it was. At 3 s the state rises although no moment is given, because the first one at 1 s cools
  // until 9 s.
  const Step steps[] = {
      {seconds(1), nan, false, false},   {seconds(1), 5.9, false, false}, {seconds(1), 6, true, true},
      {seconds(2), 2.5, false, true},    {seconds(2), nan, false, true},  {seconds(2), 2.4, false, false},
      {seconds(3), 9, false, true},  // the 8-s hands cooldown runs
      {seconds(4), 0, false, false},     {seconds(9), 6, true, true},
  };
  Picker picker;
  for (const Step& step : steps) {
    EXPECT_EQ(picker.hands(step.level, step.at).has_value(), step.fires) << step.at << " " << step.level;
    EXPECT_EQ(picker.hands_up(), step.up) << step.at << " " << step.level;
  }
}

TEST(Picker, ClearDropsWaitingWorkButKeepsCountersAndCooldowns) {
  Picker picker;
  picker.gift("a", 1000, 0);
  picker.beat(true, 0, 100);  // a fires, the gap runs to 15 s
  picker.gift("b", 1000, seconds(1));
  // This small gift fires at 1 s and cools until 1.4 s, which is why 1.3 s must still be cooling
  // after clear().
  picker.gift("c", 50, seconds(1));
  picker.add_join();
  picker.add_likes(1500);
  // The hold goes on before clear() so that the test can show that clearing does not release it.
  picker.toggle_hold();
  picker.clear();
  EXPECT_FALSE(picker.takeover());
  EXPECT_EQ(picker.queued(), 0u);
  EXPECT_EQ(picker.joins(), 0u);
  EXPECT_EQ(picker.milestone(), std::nullopt);
  EXPECT_EQ(picker.likes_total(), 1500u);
  EXPECT_TRUE(picker.hold());
  EXPECT_EQ(picker.bpm(), 100);
  EXPECT_EQ(picker.gap_until(), seconds(15));
  EXPECT_TRUE(picker.cooling(Kind::SmallGift, milliseconds(1300)));
}

}  // namespace
}  // namespace showdirector::picker
