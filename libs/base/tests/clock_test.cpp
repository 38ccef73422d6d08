// The system clock behind the clock seam: its sleep lasts its time unless a
// stop request ends it, and a past instant does not sleep at all; its wait on
// a condition ends when the condition holds, at its time, or on a stop.
#include "base/clock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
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

TEST(SystemClock, AWaitEndsWhenItsConditionHoldsAtItsTimeOrOnAStop) {
  const auto clock = base::system_clock();
  std::mutex mutex;
  std::condition_variable_any changed;
  bool done = false;
  const auto is_done = [&] { return done; };
  std::unique_lock lock(mutex);

  const auto began = clock->now();
  EXPECT_FALSE(clock->wait_until(lock, changed, began + 20ms, {}, is_done)) << "at its time";
  EXPECT_GE(clock->now() - began, 20ms);

  std::jthread setter([&] {
    std::lock_guard set(mutex);
    done = true;
    changed.notify_all();
  });
  EXPECT_TRUE(clock->wait_until(lock, changed, std::nullopt, {}, is_done)) << "made true by another thread";

  done = false;
  std::stop_source stop;
  std::jthread asker([&stop] { stop.request_stop(); });
  EXPECT_FALSE(clock->wait_until(lock, changed, clock->now() + 1h, stop.get_token(), is_done)) << "a stop";
}

TEST(SystemClock, WallTimeIsTheSystemsAndOneClockServesAll) {
  const auto before = std::chrono::system_clock::now();
  const auto wall = base::system_clock()->wall();
  EXPECT_GE(wall, before);
  EXPECT_LE(wall, std::chrono::system_clock::now());
  EXPECT_EQ(base::system_clock(), base::system_clock());
}

}  // namespace
