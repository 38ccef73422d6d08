/*
 * Checks the clocks and timers of the frame path with times passed in as plain seconds, so no test
 * sleeps or depends on the real clock.
 */
#include "camcore/timing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace camcore {
namespace {

TEST(FrameClock, RisesByAtLeastAMillisecond) {
  FrameClock clock;
  EXPECT_DOUBLE_EQ(clock.stamp(std::nullopt, 10), 10);
  EXPECT_DOUBLE_EQ(clock.stamp(std::nullopt, 10), 10.001);
  EXPECT_DOUBLE_EQ(clock.stamp(std::nullopt, 9), 10.002);
}

TEST(FrameClock, UsesOnlyFreshProducerTimes) {
  struct Case {
    double host, expected;
  };
  const Case cases[] = {{9.8, 9.8},
                        {9.5, 10},  // exactly 0.5 s old
                        {10.01, 10},
                        {std::numeric_limits<double>::infinity(), 10},
                        {std::nan(""), 10}};
  for (const auto& c : cases) {
    FrameClock clock;
    // An old last stamp keeps the one-millisecond minimum step out of play, so only the choice
    // between the two times is tested.
    clock.last = 5;
    EXPECT_DOUBLE_EQ(clock.stamp(c.host, 10), c.expected) << c.host;
  }
}

TEST(FrameGrid, SnapsAndRebases) {
  FrameGrid grid(30);
  EXPECT_NEAR(grid.stamp(10.0), 10.0 - 1.0 / 60, 1e-9);
  EXPECT_NEAR(grid.stamp(10.040), 10.0 - 1.0 / 60 + 1.0 / 30, 1e-9);
  // The next slot would be 10.050 but the wanted time is 10.0283, too far off, so the grid starts
  // anew there. The call before was only 0.0067 off its slot and snapped to it.
  EXPECT_NEAR(grid.stamp(10.045), 10.045 - 1.0 / 60, 1e-9);
  EXPECT_NEAR(grid.stamp(11.045), 11.045 - 1.0 / 60, 1e-9);
}

TEST(FrameGrid, EarlierThanLastStaysAbove) {
  FrameGrid grid(30);
  const double first = grid.stamp(10.0);
  EXPECT_NEAR(grid.stamp(9.0), first + 0.001, 1e-9);
}

TEST(StallWatch, MeasuresFromLastEnqueue) {
  StallWatch watch(1);
  EXPECT_FALSE(watch.full(5));
  EXPECT_FALSE(watch.full(5.9));
  // Nothing was enqueued yet, so the second counts from the first question at 5; exactly one
  // second is already full.
  EXPECT_TRUE(watch.full(6.0));
  watch.enqueued(6.0);
  EXPECT_FALSE(watch.full(6.5));
  watch.reset();
  EXPECT_FALSE(watch.full(100));
}

TEST(Ticker, ArmsThenFiresWithoutCatchingUp) {
  Ticker ticker(1);
  EXPECT_FALSE(ticker.due(0));
  EXPECT_FALSE(ticker.due(0.5));
  EXPECT_TRUE(ticker.due(1.0));
  EXPECT_TRUE(ticker.due(2.7));
  // The late tick at 2.7 sets the next one to 3.7; the one missed at 2.0 is not made up.
  EXPECT_FALSE(ticker.due(3.0));
  EXPECT_TRUE(ticker.due(3.7));
}

TEST(LiveState, StaleAfterOneAndAHalfSeconds) {
  LiveState live;
  EXPECT_TRUE(live.showsCard(0));
  live.frameArrived(10);
  EXPECT_FALSE(live.showsCard(11.4));
  EXPECT_TRUE(live.showsCard(11.5));
  live.producerStopped();
  // The last frame came at 10 and would still be fresh, so it is the stop that brings the card
  // back.
  EXPECT_TRUE(live.showsCard(10));
}

TEST(ExtStats, ActivityIsConsumedOrStandby) {
  ExtStats stats;
  EXPECT_FALSE(stats.hasActivity());
  stats.served = stats.skipped = stats.scaled = 3;
  // Frames served, skipped or scaled do not count as activity on their own.
  EXPECT_FALSE(stats.hasActivity());
  stats.standby = 1;
  EXPECT_TRUE(stats.hasActivity());
}

}  // namespace
}  // namespace camcore
