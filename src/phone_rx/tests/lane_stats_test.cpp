/*
 * Compares the statistics line as exact text, first with every counter set, then again to see them
 * zeroed, and last for a window of no length.
 */
#include "phone_rx/lane_stats.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LaneStatsLine, WritesEveryCounterWithRatesAndZeroesThem) {
  phone_rx::LaneStats stats;
  stats.recv = 150;
  stats.decoded = 149;
  stats.shown = 75;
  stats.qdrop = 1;
  stats.skip = 2;
  stats.pli = 3;
  stats.lost = 4;
  stats.late = 5;
  stats.paired = 6;
  stats.holdmiss = 7;
  stats.decode_ns = 25'000'000;  // the average takes the whole-nanosecond quotient: 8'333'333
  stats.decodes = 3;
  stats.decode_max_ns = 12'345'678;
  stats.lockwait_max_ns = 50'000;
  // Rates divide by the unrounded 5.04, though 5.0 is printed: 149 / 5.04 gives 29.6, where 5.0
  // would give 29.8. The lock wait of 0.05 ms prints as 0.1.
  EXPECT_EQ(stats.line(2, 5.04),
            "phone rx lane=2 secs=5.0 recv=150 decoded=149 (29.6/s) shown=75 (14.9/s) qdrop=1 skip=2 pli=3 lost=4 "
            "late=5 paired=6 holdmiss=7 decode_avg=8.3ms decode_max=12.3ms lockwait_max=0.1ms");
  EXPECT_EQ(stats.line(2, 5.0),
            "phone rx lane=2 secs=5.0 recv=0 decoded=0 (0.0/s) shown=0 (0.0/s) qdrop=0 skip=0 pli=0 lost=0 late=0 "
            "paired=0 holdmiss=0 decode_avg=0.0ms decode_max=0.0ms lockwait_max=0.0ms");
}

TEST(LaneStatsLine, AnEmptyWindowHasNoRates) {
  phone_rx::LaneStats stats;
  stats.decoded = 10;
  EXPECT_NE(stats.line(0, 0.0).find("decoded=10 (0.0/s)"), std::string::npos);
}

}  // namespace
