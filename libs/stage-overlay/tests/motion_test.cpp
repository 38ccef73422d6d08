/*
 * Checks the time-based parts of the overlay: rolling scores, entrances and the big gift card.
 * carry_motion compares the previous battle state with the new one and writes its anchors
 * (sinceMs, scoreFrom, scoreAtMs) into the new state's extra values. shown_score, rolling and
 * entering then work from those anchors and a given time, with no clock of their own. Each state
 * must therefore pass through carry_motion before it serves as the previous one. The big gift
 * functions need only a start time, the settings or a diamond count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "json/parse.hpp"
#include "stage_overlay/big_gift.hpp"
#include "stage_overlay/motion.hpp"
#include "stage_overlay/options.hpp"

namespace stage_overlay {
namespace {

using model::BattleState;
using model::Kind;
using model::Side;
using model::Team;

Team team(Side side, double score) {
  Team t;
  t.side = side;
  t.score = score;
  return t;
}

BattleState battle(std::string id, double left, double right, bool active = true) {
  BattleState b;
  b.active = active;
  b.battle_id = std::move(id);
  b.teams = {team(Side::Left, left), team(Side::Right, right)};
  return b;
}

// The roll from 10 to 20 started at 1000 by carrying a new state in.
BattleState rolled_to_20() {
  // The first call has no previous state and only marks the battle's start at 0. The second sees
  // the left score change and anchors the roll: from 10, at 1000.
  BattleState first = battle("b", 10, 5);
  motion::carry_motion(nullptr, first, 0);
  BattleState second = battle("b", 20, 5);
  motion::carry_motion(&first, second, 1000);
  return second;
}

// The roll takes 280 ms. Its first instant, 1000, counts as rolling and its last, 1280, does not,
// so drawing can stop exactly when the final score shows.
TEST(ScoreMotion, ShownScoreAndRollingAlongTheRoll) {
  const BattleState b = rolled_to_20();
  const Team& left = b.teams[0];
  struct Case {
    double now;
    double shown;
    bool rolling;
  };
  // Half way, at 1140, the curve has covered 1 - e^-3.7 · 4.7, about 0.884, so roughly 18.84
  // shows. The cast to float matters: the comparison is too strict for a curve value kept in
  // double precision.
  const double mid = 10 + 10 * static_cast<double>(static_cast<float>(1 - std::exp(-3.7) * 4.7));
  // A shown value of -1 means that only the rolling flag is checked for that time.
  for (const Case c : {Case{999, 10, false}, Case{1000, 10, true}, Case{1140, mid, true}, Case{1279.9, -1, true},
                       Case{1280, 20, false}, Case{5000, 20, false}}) {
    SCOPED_TRACE(c.now);
    if (c.shown >= 0) {
      EXPECT_DOUBLE_EQ(motion::shown_score(left, c.now), c.shown);
    }
    EXPECT_EQ(motion::rolling(left, c.now), c.rolling);
  }
  // The right team's score did not change: it shows its score and never rolls.
  EXPECT_EQ(motion::shown_score(b.teams[1], 1000), 5);
  EXPECT_FALSE(motion::rolling(b.teams[1], 1000));
}

// The new roll starts from the number on screen at 1100, somewhere between 10 and 20. Starting
// from the old target of 20 would make the score jump.
TEST(ScoreMotion, ASecondChangeContinuesFromTheValueOnScreen) {
  const BattleState second = rolled_to_20();
  const double on_screen = motion::shown_score(second.teams[0], 1100);
  ASSERT_GT(on_screen, 10);
  ASSERT_LT(on_screen, 20);
  BattleState third = battle("b", 30, 5);
  motion::carry_motion(&second, third, 1100);
  EXPECT_EQ(options::number(third.teams[0].extra, "scoreFrom"), on_screen);
  EXPECT_EQ(options::number(third.teams[0].extra, "scoreAtMs"), 1100);
  EXPECT_DOUBLE_EQ(motion::shown_score(third.teams[0], 1100), on_screen);
  // An unchanged score keeps its anchors, and the battle keeps its start.
  BattleState fourth = battle("b", 30, 5);
  // sinceMs is still the 0 set for the very first state, handed on through three calls.
  motion::carry_motion(&third, fourth, 1200);
  EXPECT_EQ(fourth.teams[0].extra, third.teams[0].extra);
  EXPECT_EQ(options::number(fourth.extra, "sinceMs"), 0);
}

// Rolling needs an active previous state with the same battle id. For another id the stale sinceMs
// of 3 is overwritten, and the step from 20 to 40 sets no anchors, so the score simply appears.
TEST(ScoreMotion, ANewBattleOrAnInactiveStateCarriesNothing) {
  const BattleState second = rolled_to_20();
  BattleState other = battle("c", 40, 5);
  other.extra.set("sinceMs", json::Value(3.0));
  motion::carry_motion(&second, other, 2000);
  EXPECT_EQ(options::number(other.extra, "sinceMs"), 2000);
  EXPECT_TRUE(other.teams[0].extra.empty());

  BattleState idle = battle("b", 40, 5, false);
  // carry_motion edits its second argument in place, so a copy is needed to show that an inactive
  // state is left as it was.
  const BattleState untouched = idle;
  motion::carry_motion(&second, idle, 2000);
  EXPECT_EQ(idle, untouched);

  // A previous state that is not active starts the battle anew.
  BattleState after_idle = battle("b", 50, 5);
  motion::carry_motion(&idle, after_idle, 2500);
  EXPECT_EQ(options::number(after_idle.extra, "sinceMs"), 2500);
  EXPECT_TRUE(after_idle.teams[0].extra.empty());
}

// The time 1100 lies inside a roll begun at 1000, so a value below 20 proves that the anchors were
// used. The text "10" is refused, the integer 10 is accepted, and a null time stops the roll.
TEST(ScoreMotion, AnchorsThatAreNotFiniteNumbersCountAsAbsent) {
  Team t = team(Side::Left, 20);
  t.extra.set("scoreFrom", json::Value("10"));
  t.extra.set("scoreAtMs", json::Value(1000.0));
  EXPECT_EQ(motion::shown_score(t, 1100), 20);
  t.extra.set("scoreFrom", json::Value(std::uint64_t{10}));
  EXPECT_LT(motion::shown_score(t, 1100), 20);
  t.extra.set("scoreAtMs", json::Value(nullptr));
  EXPECT_FALSE(motion::rolling(t, 1100));
}

// Counted from sinceMs at 5000, the ends fit one entrance of 280 ms with delays of 0, 60 and 120
// ms. A kind without an entrance, no battle or an inactive one never counts as entering.
TEST(ScoreMotion, EntrancesEndAfterTheirDelay) {
  BattleState b = battle("b", 0, 0);
  b.extra.set("sinceMs", json::Value(5000.0));
  struct Case {
    Kind::Id kind;
    double ends;
  };
  for (const Case c : {Case{Kind::Score, 5280}, Case{Kind::Timer, 5340}, Case{Kind::Mvps, 5400}}) {
    SCOPED_TRACE(Kind(c.kind).name());
    EXPECT_TRUE(motion::entering(&b, Kind(c.kind), c.ends - 0.5));
    EXPECT_FALSE(motion::entering(&b, Kind(c.kind), c.ends));
  }
  EXPECT_FALSE(motion::entering(&b, Kind(Kind::Gifts), 5000));
  EXPECT_FALSE(motion::entering(nullptr, Kind(Kind::Score), 5000));
  b.active = false;
  EXPECT_FALSE(motion::entering(&b, Kind(Kind::Score), 5000));
}

// The card waits 200 ms after the gift and is gone 5000 ms after it, so the show runs from 10200
// up to but not including 15000, 4800 ms in all. Outside that span moment returns nothing.
TEST(BigGiftMoment, AlongTheShow) {
  EXPECT_FALSE(big_gift::moment(10000.0, 10199.9));
  EXPECT_FALSE(big_gift::moment(10000.0, 15000));
  const auto start = big_gift::moment(10000.0, 10200);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->opacity, 0);
  EXPECT_EQ(start->scale, 0.15f);
  EXPECT_FALSE(start->sweep_on);
  // The fade-out starts 4200 ms into the show (at 14400) and is half way 300 ms later.
  EXPECT_EQ(big_gift::moment(10000.0, 14400)->out, 0);
  const auto fading = big_gift::moment(10000.0, 14700);
  ASSERT_TRUE(fading);
  EXPECT_FLOAT_EQ(fading->out, 0.5f);
  EXPECT_FLOAT_EQ(fading->opacity, 0.75f);
  EXPECT_FLOAT_EQ(fading->scale, 1.06f);  // the spring has settled to exactly 1
  EXPECT_FLOAT_EQ(fading->reveal, 0.5f);
  // The light sweep is half way at 800 ms into the show and already off at 1150.
  const auto sweeping = big_gift::moment(10000.0, 10200 + 800);
  ASSERT_TRUE(sweeping);
  EXPECT_TRUE(sweeping->sweep_on);
  EXPECT_FLOAT_EQ(sweeping->sweep, 0.5f);
  EXPECT_FALSE(big_gift::moment(10000.0, 10200 + 1150)->sweep_on);
  // Without a start the card stands 2000 ms in, whatever the time.
  const auto frozen = big_gift::moment(std::nullopt, 0);
  ASSERT_TRUE(frozen);
  EXPECT_EQ(frozen->elapsed, 2000);
  EXPECT_EQ(frozen->opacity, 1);
  EXPECT_EQ(frozen->grow, 1);
}

// A setting counts only when it is a number among the choices. Anything else falls back, to 0 for
// the popup and 500 for the stream: 250 is refused by both, 5000.0 is taken as 5000, and numbers
// written as text are refused.
TEST(BigGiftThresholds, OnlyTheOfferedChoicesCount) {
  struct Case {
    const char* settings;
    double popup;
    double stream;
  };
  for (const Case c : {Case{R"({"gifts":{"popupFrom":250,"streamFrom":250}})", 0, 500},
                       Case{R"({"gifts":{"popupFrom":1000,"streamFrom":0}})", 1000, 500},
                       Case{R"({"gifts":{"popupFrom":5000.0,"streamFrom":100}})", 5000, 100},
                       Case{R"({"gifts":{"popupFrom":"500","streamFrom":"1000"}})", 0, 500},
                       Case{R"({})", 0, 500}}) {
    SCOPED_TRACE(c.settings);
    const auto settings = json::parse(c.settings);
    ASSERT_TRUE(settings);
    EXPECT_EQ(big_gift::popup_from(*settings), c.popup);
    EXPECT_EQ(big_gift::stream_from(*settings), c.stream);
  }
}

// The values follow 0.3 + 0.7 · ln(d / 500) / ln(60), held between 0.3 and 1. For 1000 diamonds
// that is 0.3 + 0.7 · 0.1693 = 0.4185. Infinity gives the smallest size, unlike a merely huge
// count such as 100000.
TEST(BigGiftSize, GrowsWithTheLogarithmBetween500And30000) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double diamonds;
    float size;
  };
  for (const Case c : {Case{500, 0.3f}, Case{501, 0.3003f}, Case{1000, 0.4185f}, Case{5000, 0.6937f},
                       Case{10000, 0.8122f}, Case{30000, 1.0f}, Case{100000, 1.0f}, Case{0, 0.3f}, Case{-5, 0.3f},
                       Case{inf, 0.3f}, Case{-inf, 0.3f}, Case{std::nan(""), 0.3f}}) {
    SCOPED_TRACE(c.diamonds);
    EXPECT_NEAR(big_gift::big_gift_size(c.diamonds), c.size, 5e-5);
  }
  // The ends must be exact; the table above allows for its four decimals.
  EXPECT_EQ(big_gift::big_gift_size(500), 0.3f);
  EXPECT_EQ(big_gift::big_gift_size(30000), 1.0f);
}

}  // namespace
}  // namespace stage_overlay
