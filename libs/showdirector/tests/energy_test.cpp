/*
 * Feeds an Energy meter with chat, gifts, likes, beats and hands and checks the score and mood
 * that update returns. Inputs carry their own time and update takes the current one, so minutes of
 * a show pass in a plain loop without waiting. The score is smoothed over time; the tests
 * therefore either feed until it settles or update long after the start. The mood follows the
 * score through settle_level, which is also tested alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "showdirector/energy.hpp"

namespace showdirector::energy {
namespace {

using types::milliseconds;
using types::seconds;

// 1'000'000 / 60 rounded to a whole number, so Time counts microseconds.
constexpr Time kTick = 16'667;  // the show thread steps 60 times a second

// Feeds one input steadily for two minutes, updating at every step as the
// director does, and gives the lowest and highest score of the last 10 s.
std::pair<double, double> settle(const std::function<void(Energy&, Time)>& feed, Time every) {
  Energy energy;
  // The limits start at the wrong ends, so the first sample sets both.
  double low = 100, high = 0;
  Time next_feed = 0;
  for (Time now = kTick; now <= seconds(120); now += kTick) {
    if (now >= next_feed) {
      feed(energy, now);
      // Counts on from the planned time and not from now, so rounding to steps does not slow the
      // feed. At most one feed happens per step, so `every` must not be shorter than kTick.
      next_feed += every;
    }
    const double score = energy.update(now).score;
    if (now >= seconds(110)) low = std::min(low, score), high = std::max(high, score);
  }
  return {low, high};
}

// The ranges lie at each input's full share: 20 for chat, 15 for likes, 25 for gifts and 30 for
// beats. Feeding 10 coins every 300 ms makes 200 feeds, or 2000 coins, a minute. The range for
// beats is wider below to allow for the dip between two beats.
TEST(Energy, EachInputAloneSettlesAtItsShare) {
  struct Case {
    const char* input;
    std::function<void(Energy&, Time)> feed;
    Time every;
    double low, high;
  };
  const Case cases[] = {
      {"3 chat lines a second", [](Energy& e, Time now) { e.add_chat(1, now); }, 333'333, 19.5, 20.5},
      {"20 likes a second", [](Energy& e, Time now) { e.add_likes(1, now); }, milliseconds(50), 14.5, 15.5},
      {"2000 coins a minute", [](Energy& e, Time now) { e.add_gifts(10, now); }, milliseconds(300), 24, 25.5},
      {"beats of strength 1 every 0.5 s", [](Energy& e, Time now) { e.set_beat(1, now); }, milliseconds(500), 27.5,
       30},
  };
  for (const Case& c : cases) {
    const auto [low, high] = settle(c.feed, c.every);
    EXPECT_GE(low, c.low) << c.input;
    EXPECT_LE(high, c.high) << c.input;
  }
}

TEST(Energy, NoInputStaysCalmAtZero) {
  Energy energy;
  // Covers an update with no time passed as well as a gap of almost ten minutes.
  for (Time now : {Time{0}, seconds(1), seconds(600)}) {
    const Energy::Reading reading = energy.update(now);
    EXPECT_EQ(reading.score, 0);
    EXPECT_EQ(reading.mood, Mood::Calm);
  }
}

// Between the limits the result depends on the level before: at 27, build stays build, but calm
// stays calm because it needs 30 to rise. A fall is checked level by level: from 3, a score of 54
// is below 80 and below 55 but not below 25, so it stops at 1.
TEST(Energy, MoodLevelsMoveWithHysteresis) {
  struct Case {
    std::uint8_t level;
    double score;
    std::uint8_t next;
    const char* why;
  };
  const Case cases[] = {
      {0, 29.9, 0, "below build"},
      {0, 30, 1, "build at 30"},
      {0, 90, 3, "calm straight to takeover"},
      {1, 85, 3, "several steps up"},
      {1, 27, 1, "build holds above 25"},
      {1, 24.9, 0, "build falls below 25"},
      {2, 55, 2, "peak holds at 55"},
      {3, 82, 3, "takeover holds above 80"},
      {3, 79, 2, "takeover falls to peak below 80"},
      {3, 54, 1, "and on to build below 55 in the same update"},
      {3, 0, 0, "all the way down"},
  };
  for (const Case& c : cases) EXPECT_EQ(settle_level(c.level, c.score), c.next) << c.why;
}

// Every input at its cap but hands: 20 + 30 + 25 + 15.
void feed_all_but_hands(Energy& energy, Time now) {
  // These four add up to 90, enough for takeover without hands. Tests that want a higher score add
  // set_hands themselves.
  energy.add_chat(40, now);
  energy.add_gifts(4000, now);
  energy.add_likes(300, now);
  energy.set_beat(1, now);
}

TEST(Energy, RisesFromCalmToTakeoverInOneUpdate) {
  Energy energy;
  const Time now = seconds(100);  // long after the score's stamp: the smoothing is complete
  feed_all_but_hands(energy, now);
  const Energy::Reading reading = energy.update(now);
  EXPECT_NEAR(reading.score, 90, 1e-9);
  EXPECT_EQ(reading.mood, Mood::Takeover);
}

// The second update must return the same reading and also leave the inner state alone. The last
// check shows the latter: one second on, both meters must still agree exactly.
TEST(Energy, SecondUpdateAtTheSameInstantChangesNothing) {
  Energy once, twice;
  for (Energy* energy : {&once, &twice}) {
    feed_all_but_hands(*energy, seconds(1));
    energy->set_hands(8, seconds(1));
  }
  const Energy::Reading first = twice.update(seconds(2));
  const Energy::Reading again = twice.update(seconds(2));
  EXPECT_EQ(again.score, first.score);
  EXPECT_EQ(again.mood, first.mood);
  once.update(seconds(2));
  EXPECT_EQ(twice.update(seconds(3)).score, once.update(seconds(3)).score) << "no extra decay or smoothing";
}

TEST(Energy, CleansItsInputs) {
  Energy energy;
  energy.set_beat(7, seconds(100));  // counts as 1
  energy.set_hands(-3, seconds(100));
  // The beat gives its full 30 and no more, and the negative hands take nothing away from it.
  EXPECT_NEAR(energy.update(seconds(100)).score, 30, 1e-9);
  Energy nan_hands;
  nan_hands.set_hands(std::nan(""), seconds(100));
  // NaN equals nothing, not even itself, so this check would also fail if it reached the score.
  EXPECT_EQ(nan_hands.update(seconds(100)).score, 0);
}

TEST(Energy, ForcedCalmHoldsSixtySecondsWhateverTheScore) {
  Energy energy;
  // Works on the one meter across calls and feeds it at each step up to and including `to`, so the
  // score stays at the top while time passes.
  const auto run_until = [&](Time from, Time to) {
    Energy::Reading reading;
    for (Time now = from; now <= to; now += milliseconds(100)) {
      feed_all_but_hands(energy, now);
      energy.set_hands(10, now);
      reading = energy.update(now);
    }
    return reading;
  };
  ASSERT_EQ(run_until(0, seconds(30)).mood, Mood::Takeover);
  energy.force_calm(seconds(30));
  struct Case {
    Time until;
    Mood mood;
  };
  // The hold from 30 s covers 60 s: the step at 89.9 s is still calm and the one at 90 s is
  // takeover again. The score stays above 95 throughout, so only the hold keeps the mood down.
  const Case cases[] = {
      {seconds(31), Mood::Calm},
      {seconds(90) - milliseconds(100), Mood::Calm},
      {seconds(90), Mood::Takeover},
  };
  Time from = seconds(30) + milliseconds(100);
  for (const Case& c : cases) {
    const Energy::Reading reading = run_until(from, c.until);
    EXPECT_EQ(reading.mood, c.mood) << c.until;
    EXPECT_GT(reading.score, 95) << c.until;
    // Goes on one step later, so no instant is fed twice.
    from = c.until + milliseconds(100);
  }
}

}  // namespace
}  // namespace showdirector::energy
