// The system clock behind the clock seam: its sleep lasts its time unless a
// stop request ends it, and a past instant does not sleep at all.
#include "base/clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(SystemClock, SleepsItsTimeWithoutAStop) {
  const auto clock = base::system_clock();
  const auto began = clock->now();
  EXPECT_TRUE(clock->sleep_for(20ms, std::stop_token{}));
  EXPECT_GE(clock->now() - began, 20ms);
  EXPECT_TRUE(clock->sleep_until(began, std::stop_token{})) << "a past instant returns at once";
}

TEST(SystemClock, AStopEndsTheSleep) {
  const auto clock = base::system_clock();
  std::stop_source stop;
  std::jthread asker([&stop] { stop.request_stop(); });
  const auto began = clock->now();
  EXPECT_FALSE(clock->sleep_for(1h, stop.get_token()));
  EXPECT_LT(clock->now() - began, 1min);
  EXPECT_FALSE(clock->sleep_until(began, stop.get_token())) << "a stopped sleeper is told so even when due";
}

TEST(SystemClock, WallTimeIsTheSystemsAndOneClockServesAll) {
  const auto before = std::chrono::system_clock::now();
  const auto wall = base::system_clock()->wall();
  EXPECT_GE(wall, before);
  EXPECT_LE(wall, std::chrono::system_clock::now());
  EXPECT_EQ(base::system_clock(), base::system_clock());
}

}  // namespace
