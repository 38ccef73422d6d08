// The classic screen's schedule: seeds, screens over time, the gift window,
// the redraw delay and the ordering of supporters.
#include "stage_overlay/classic/timing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "battles.hpp"

namespace stage_overlay::classic {
namespace {

using testing::fan;
using testing::full_battle;
using testing::team;
using S = ClassicScreen;

// Timing::of seeds a battle's schedule with this hash of its id, so a change of one output bit
// would give the same battle other screen lengths and colours.
TEST(ClassicSeed, Fnv1aMatchesPublishedVectors) {
  EXPECT_EQ(fnv1a64(""), 0xcbf29ce484222325ull);
  EXPECT_EQ(fnv1a64("a"), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(fnv1a64("foobar"), 0x85944171f73967e8ull);
}

// splitmix64 takes the seed and a draw number counted from 1, and gives that output of the
// generator. Each number must stay tied to its use, or the same battle would get another schedule.
TEST(ClassicSeed, Splitmix64MatchesPublishedOutputs) {
  // The generator's first outputs from seed 1234567.
  const std::uint64_t expected[] = {6457827717110365317ull, 3203168211198807973ull, 9817491932198370423ull,
                                    4593380528125082431ull, 16408922859458223821ull};
  for (std::uint64_t k = 1; k <= 5; ++k) EXPECT_EQ(splitmix64(1234567, k), expected[k - 1]) << k;
  // The top 24 bits become the fraction, as many as a float holds exactly, so the result stays
  // below 1. Here the first output shifted right by 40 is 5873360, and 5873360 / 16777216 is about
  // 0.350.
  EXPECT_EQ(unit_draw(1234567, 1), static_cast<float>(expected[0] >> 40) * 0x1p-24f);
}

TEST(ClassicSeed, EveryValueInRangeAndHuesChain) {
  for (const std::uint64_t seed : std::vector<std::uint64_t>{0, 1, 42, 0xffffffffffffffff, fnv1a64("battle-1")}) {
    const Timing t = Timing::from_seed(seed);
    EXPECT_GE(t.intro_ms, 2000u);
    EXPECT_LE(t.intro_ms, 4000u);
    EXPECT_GE(t.your_mvp_ms, 2000u);
    EXPECT_LE(t.your_mvp_ms, 4000u);
    EXPECT_GE(t.board_ms, 2500u);
    EXPECT_LE(t.board_ms, 5000u);
    for (const Look& look : {t.intro_look, t.board_look, t.your_mvp_look}) {
      EXPECT_GE(look.period_ms, 6000u);
      EXPECT_LE(look.period_ms, 12000u);
      // The first hue is a whole number of degrees; the later ones are bound by their distance
      // from the hue before.
      EXPECT_EQ(look.hues[0], std::floor(look.hues[0]));
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_GE(look.hues[i], 0.0f);
        EXPECT_LT(look.hues[i], 360.0f);
      }
      for (std::size_t i = 1; i < 4; ++i) {
        // Hues wrap at 360, so a plain difference can be negative: from 350 to 70 it is -280, and
        // adding 360 gives the real step of 80.
        const float step = std::fmod(look.hues[i] - look.hues[i - 1] + 360.0f, 360.0f);
        EXPECT_GE(step, 60.0f);
        EXPECT_LE(step, 120.0f);
      }
    }
  }
}

TEST(ClassicSeed, OneBattleIdGivesOneTiming) {
  model::BattleState b = full_battle();
  const Timing first = Timing::of(b);
  // If the teams fed the seed, a change among them would move the schedule in the middle of a
  // battle.
  b.teams.clear();
  EXPECT_EQ(Timing::of(b), first);
  EXPECT_EQ(first, Timing::from_seed(fnv1a64("battle-1")));
  // Draw 1 decides the intro length.
  EXPECT_EQ(first.intro_ms, static_cast<std::uint64_t>(unit_draw(fnv1a64("battle-1"), 1) * 2000.0f + 2000.0f));
}

// One row of the screen_at table. The rows set since_start while the battle runs and since_end
// once it has ended, and leave the other at 0. expected lists the time spent in the screen, the
// code of the screen before it and the screen itself.
struct ScheduleCase {
  const char* name;
  model::BattleState battle;
  std::uint64_t since_start;
  bool ended;
  std::uint64_t since_end;
  ScreenAt expected;
};

model::BattleState no_teams() {
  model::BattleState b;
  b.active = true;
  return b;
}
// One team on the right and none on the left: there is no intro, and the cycle has two screens
// instead of four.
model::BattleState right_only() {
  model::BattleState b;
  b.active = true;
  b.teams = {team(model::Side::Right, "R", 5, {fan("x", 3)})};
  return b;
}
// The supporters stay listed but with score 0, which leaves no overall MVP, and the time after the
// end stays blank.
model::BattleState nobody_scored() {
  model::BattleState b = full_battle();
  for (auto& t : b.teams) {
    for (auto& s : t.top) s.score = 0;
  }
  return b;
}

// ScreenAt holds the previous screen as a number, with kNoScreen where there is none, so the table
// needs the enum value cast.
constexpr std::uint8_t code(S s) { return static_cast<std::uint8_t>(s); }

class Schedule : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(Schedule, ScreenAt) {
  const ScheduleCase& c = GetParam();
  // Lengths are set by hand so that the limits do not depend on a seed: after the end the screens
  // change at 1000, 3000 and 5500 ms.
  Timing timing;
  timing.intro_ms = 3000;
  timing.your_mvp_ms = 2000;
  timing.board_ms = 2500;
  EXPECT_EQ(screen_at(c.battle, timing, c.since_start, c.ended, c.since_end), c.expected);
}

// A slot lasts 16000 ms: 15000 of a screen and 1000 of interlude, which names the screen it
// leaves. Four screens make a cycle of 64000, so 63500 is 3 * 16000 + 15500, or 500 ms into the
// interlude after the duel. The intro covers the start of the first slot without delaying it: at
// 3000 the points screen already counts 3000 ms. After the end, 5600 lies 100 ms past 1000 + 2000
// + 2500, where the last blank begins.
INSTANTIATE_TEST_SUITE_P(
    Cases, Schedule,
    ::testing::Values(
        ScheduleCase{"NoTeamsStart", no_teams(), 0, false, 0, {0, kNoScreen, S::Interlude}},
        ScheduleCase{"NoTeamsLater", no_teams(), 70000, false, 0, {70000, kNoScreen, S::Interlude}},
        ScheduleCase{"RightOnlyNoIntro", right_only(), 0, false, 0, {0, kNoScreen, S::TeamPoints}},
        ScheduleCase{"RightOnlySecondSlot", right_only(), 16500, false, 0, {500, kNoScreen, S::TeamScores}},
        ScheduleCase{"RightOnlyWraps", right_only(), 32000, false, 0, {0, kNoScreen, S::TeamPoints}},
        ScheduleCase{"Intro", full_battle(), 2999, false, 0, {2999, kNoScreen, S::Intro}},
        ScheduleCase{"AfterIntro", full_battle(), 3000, false, 0, {3000, kNoScreen, S::TeamPoints}},
        ScheduleCase{"InterludeCarriesPrevious", full_battle(), 15000, false, 0,
                     {0, code(S::TeamPoints), S::Interlude}},
        ScheduleCase{"InterludeEnd", full_battle(), 15999, false, 0, {999, code(S::TeamPoints), S::Interlude}},
        ScheduleCase{"Slot1", full_battle(), 16000, false, 0, {0, kNoScreen, S::TeamScores}},
        ScheduleCase{"Slot2", full_battle(), 32000, false, 0, {0, kNoScreen, S::YourTeam}},
        ScheduleCase{"Slot3Interlude", full_battle(), 63500, false, 0, {500, code(S::MvpDuel), S::Interlude}},
        ScheduleCase{"CycleRestarts", full_battle(), 64000, false, 0, {0, kNoScreen, S::TeamPoints}},
        ScheduleCase{"BlankAfterEnd", full_battle(), 0, true, 999, {999, kNoScreen, S::Blank}},
        ScheduleCase{"YourMvpAfterEnd", full_battle(), 0, true, 1000, {0, kNoScreen, S::YourMvp}},
        ScheduleCase{"BoardAfterEnd", full_battle(), 0, true, 3100, {100, kNoScreen, S::MvpBoard}},
        ScheduleCase{"BlankAtLast", full_battle(), 0, true, 5600, {100, kNoScreen, S::Blank}},
        ScheduleCase{"NobodyScoredBlank", nobody_scored(), 0, true, 1500, {500, kNoScreen, S::Blank}}),
    [](const auto& info) { return std::string(info.param.name); });

// The time after the end is 1000 ms of blank plus both result screens, here 1000 + 2100 + 2600 =
// 5700. Without a scorer the blank alone remains.
TEST(ClassicSchedule, AfterEndLength) {
  Timing timing;
  timing.your_mvp_ms = 2100;
  timing.board_ms = 2600;
  EXPECT_EQ(after_end_ms(nobody_scored(), timing), 1000u);
  EXPECT_EQ(after_end_ms(full_battle(), timing), 5700u);
  EXPECT_EQ(cycle_screens(right_only()), (std::vector{S::TeamPoints, S::TeamScores}));
  EXPECT_EQ(cycle_screens(no_teams()), std::vector<S>{});
}

// big_from replaces the usual threshold of 500 diamonds when it is set; a gift without at_ms opens
// no screen.
model::Gift gift(double diamonds, std::optional<double> at_ms, std::optional<double> big_from = std::nullopt) {
  model::Gift g;
  g.diamonds = diamonds;
  g.at_ms = at_ms;
  g.big_from = big_from;
  return g;
}

// The window starts at at_ms and lasts 7500 ms for 500 diamonds, 9500 for 1000 and 11500 for 5000.
// Its end is exclusive: a gift of 500 at 1000 is still up at 8499 and gone at 8500.
TEST(ClassicGiftWindow, Table) {
  struct Case {
    const char* name;
    model::Gift gift;
    std::uint64_t now;
    std::optional<std::uint64_t> until;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Times are cut to whole milliseconds, so 1000.9 ends at 1000 + 7500 = 8500. Converting a
  // negative or infinite double to an unsigned integer is undefined in C++, so such times must be
  // refused first; -0.0 counts as 0.
  const Case cases[] = {
      {"below usual threshold", gift(499, 1000), 1000, std::nullopt},
      {"own threshold", gift(499, 1000, 100), 1000, 8500},
      {"thousand", gift(1000, 1000), 8000, 10500},
      {"five thousand", gift(5000, 1000), 1000, 12500},
      {"last moment", gift(500, 1000), 8499, 8500},
      {"over", gift(500, 1000), 8500, std::nullopt},
      {"future", gift(5000, 2000), 1000, std::nullopt},
      {"negative zero", gift(600, -0.0), 0, 7500},
      {"negative", gift(600, -1), 0, std::nullopt},
      {"no time", gift(600, std::nullopt), 0, std::nullopt},
      {"infinite time", gift(600, std::numeric_limits<double>::infinity()), 0, std::nullopt},
      {"diamonds not a number", gift(nan, 0), 0, std::nullopt},
      {"fraction truncates", gift(600, 1000.9), 1000, 8500},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gift_screen_until(c.gift, c.now), c.until) << c.name;
  }
  EXPECT_EQ(gift_screen_until(std::nullopt, 0), std::nullopt);
}

// The result is how long the picture may stand still. The gift screen, the intro, the MVP screen
// and the countdown ask for 33 ms; a still screen waits for the timer's next second or its own
// end, whichever is nearer. An inactive battle waits 60000.
TEST(ClassicNextChange, OneRowPerRule) {
  struct Case {
    const char* name;
    model::BattleState battle;
    ClassicClock clock;
    std::uint64_t expected;
  };
  constexpr std::uint64_t kNow = 1'000'000;
  const auto ends_in = [](model::BattleState b, double ms) {
    b.ends_at_ms = kNow + ms;
    return b;
  };
  model::BattleState with_gift = full_battle();
  with_gift.last_gift = gift(1000, kNow - 100);
  model::BattleState idle = full_battle();
  idle.active = false;
  model::BattleState photo = right_only();
  photo.teams.push_back(team(model::Side::Left, "L", 1, {}, "left.png"));
  const double inf = std::numeric_limits<double>::infinity();
  // In "tick", 50250.5 ms left puts the next second 250.5 ms away. The wait is the whole part plus
  // 1, here 251, so even the exact 500 of "no teams" gives 501 and the redraw lands past the
  // change. In "end of screen" 15000 - 14800 = 200 comes before the tick at 901. In "floor" a wait
  // of 11 is raised to 33. Without a finite end there is no tick, and the wait is 1000.
  const Case cases[] = {
      {"gift window", with_gift, {false, 0, 20000, kNow}, 33},
      {"inactive", idle, {false, 0, 20000, kNow}, 60000},
      {"blank after end", full_battle(), {true, 400, 0, kNow}, 600},
      {"blank at last", nobody_scored(), {true, 5000, 0, kNow}, 60000},
      {"your mvp", full_battle(), {true, 1500, 0, kNow}, 33},
      {"intro", full_battle(), {false, 0, 100, kNow}, 33},
      {"countdown", ends_in(right_only(), 9000), {false, 0, 5000, kNow}, 33},
      {"backdrop", ends_in(photo, 50000.5), {false, 0, 20000, kNow}, 33},
      {"your team", ends_in(full_battle(), 50000.5), {false, 0, 40000, kNow}, 33},
      {"entrance", ends_in(right_only(), 50000.5), {false, 0, 16100, kNow}, 33},
      {"exit", ends_in(right_only(), 50000.5), {false, 0, 15100, kNow}, 33},
      {"tick", ends_in(right_only(), 50250.5), {false, 0, 5000, kNow}, 251},
      {"end of screen", ends_in(right_only(), 50900.5), {false, 0, 14800, kNow}, 200},
      {"end of interlude", ends_in(right_only(), 50900.5), {false, 0, 15700, kNow}, 300},
      {"floor", ends_in(right_only(), 50010.5), {false, 0, 5000, kNow}, 33},
      {"no end", ends_in(right_only(), inf), {false, 0, 5000, kNow}, 1000},
      {"past the end", ends_in(right_only(), -250.5), {false, 0, 5000, kNow}, 750},
      {"no teams", ends_in(no_teams(), 20500), {false, 0, 5000, kNow}, 501},
  };
  Timing timing;
  timing.intro_ms = 3000;
  for (const Case& c : cases) {
    EXPECT_EQ(next_change_ms(c.battle, timing, c.clock), c.expected) << c.name;
  }
}

// NaN compares false with everything, so a sort by plain < would have no valid order. The order
// here is total, and it is stable: a stays ahead of c at 5.
TEST(ClassicOrder, Top3StableAndTotalOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const model::Team t = team(model::Side::Left, "T", 0,
                             {fan("a", 5), fan("b", 7), fan("c", 5), fan("d", -nan), fan("e", nan), fan("f", -0.0),
                              fan("g", 0.0)});
  const auto best = top3(t);
  ASSERT_EQ(best.size(), 3u);
  EXPECT_EQ(best[0]->name, "e");  // a positive NaN sorts above every number
  EXPECT_EQ(best[1]->name, "b");
  EXPECT_EQ(best[2]->name, "a");  // equal scores keep their order
  const model::Team zeros = team(model::Side::Left, "Z", 0, {fan("neg", -0.0), fan("pos", 0.0), fan("low", -nan)});
  const auto z = top3(zeros);
  // Plain comparison calls 0.0 and -0.0 equal and would leave neg first, as in the input.
  EXPECT_EQ(z[0]->name, "pos");
  EXPECT_EQ(z[1]->name, "neg");
  EXPECT_EQ(z[2]->name, "low");
  EXPECT_TRUE(top3(team(model::Side::Left, "E", 0)).empty());
}

// Bo has 500 on the left, so Rival's 500 on the right wins the tie and 499 loses. The result is
// null when nobody scored.
TEST(ClassicOrder, OverallMvpTieGoesRight) {
  model::BattleState b = full_battle();
  b.teams[1].top = {fan("Rival", 500)};
  ASSERT_NE(overall_mvp(b), nullptr);
  EXPECT_EQ(overall_mvp(b)->name, "Rival");
  b.teams[1].top[0].score = 499;
  EXPECT_EQ(overall_mvp(b)->name, "Bo");
  EXPECT_EQ(overall_mvp(nobody_scored()), nullptr);
}

// The intro and the scores show the left team's picture, the points screen its best supporter's
// and the board the overall MVP's. Rival's 600 beats Bo, yet the points screen keeps bo.png,
// because it looks at the left team alone.
TEST(ClassicPhotos, ScreenPhoto) {
  model::BattleState b = full_battle();
  b.teams[0].avatar = "team.png";
  b.teams[0].top[1].avatar = "bo.png";
  b.teams[1].top[0] = fan("Rival", 600, "rival.png");
  EXPECT_EQ(screen_photo(b, S::Intro), "team.png");
  EXPECT_EQ(screen_photo(b, S::TeamScores), "team.png");
  EXPECT_EQ(screen_photo(b, S::TeamPoints), "bo.png");
  EXPECT_EQ(screen_photo(b, S::MvpBoard), "rival.png");
  EXPECT_EQ(screen_photo(b, S::Blank), std::nullopt);
  // Without a picture of the supporter the screen falls back to the team's.
  b.teams[0].top[1].avatar.clear();
  EXPECT_EQ(screen_photo(b, S::YourTeam), "team.png");
}

}  // namespace
}  // namespace stage_overlay::classic
