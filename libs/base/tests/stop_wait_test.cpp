// The stoppable wait: a stop request from another thread ends it long before
// its time, an earlier request ends it at once, and without one it lasts.
#include "base/stop_wait.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Time = std::chrono::steady_clock;

TEST(WaitUnlessStopped, AStopFromAnotherThreadEndsTheWait) {
  std::stop_source stop;
  std::jthread asker([&stop] { stop.request_stop(); });
  const auto began = Time::now();
  EXPECT_FALSE(base::wait_unless_stopped(stop.get_token(), 1h));
  EXPECT_LT(Time::now() - began, 1min);
}

TEST(WaitUnlessStopped, AnEarlierStopEndsItAtOnce) {
  std::stop_source stop;
  stop.request_stop();
  EXPECT_FALSE(base::wait_unless_stopped(stop.get_token(), 1h));
}

TEST(WaitUnlessStopped, WithoutAStopItLastsItsTime) {
  std::stop_source stop;
  const auto began = Time::now();
  EXPECT_TRUE(base::wait_unless_stopped(stop.get_token(), 20ms));
  EXPECT_GE(Time::now() - began, 20ms);
  EXPECT_TRUE(base::wait_unless_stopped(std::stop_token{}, 1ms)) << "a token without a source is never stopped";
}

}  // namespace
