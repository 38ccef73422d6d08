// The held clock whose sleeps move the time: a sleep moves it exactly to its
// end, and a wait on a condition looks at the condition once more, under the
// waiter's mutex, before it moves the time, so that whatever another thread
// made true before the time moved is seen at the time it was made true.
#include "test_support/held_clock.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Instant = base::Clock::Instant;

const Instant kT0 = Instant{} + 5s;

TEST(MovingHeldClock, ASleepMovesTheTimeExactlyToItsEndAndAPastEndLeavesIt) {
  const auto clock = test_support::HeldClock::moving(kT0);
  EXPECT_TRUE(clock->sleep_until(kT0 + 33ms, {}));
  EXPECT_EQ(clock->now(), kT0 + 33ms);
  EXPECT_TRUE(clock->sleep_until(kT0 - 1s, {}));
  EXPECT_EQ(clock->now(), kT0 + 33ms);
  EXPECT_TRUE(clock->sleep_for(10ms, {}));
  EXPECT_EQ(clock->now(), kT0 + 43ms);
  EXPECT_EQ(clock->since(kT0), 43ms);
  EXPECT_EQ(clock->since(kT0 + 1h), base::Clock::Duration::zero());
}

TEST(MovingHeldClock, AWaitLooksAtItsConditionUnderTheWaitersMutexBeforeMovingTheTime) {
  const auto clock = test_support::HeldClock::moving(kT0);
  std::mutex mutex;
  std::condition_variable_any changed;
  std::unique_lock lock(mutex);

  // True from its second look, as when a sender queues work while the waiter
  // waits its real pause: seen at the held time it was queued.
  int looks = 0;
  const auto second_look = [&] {
    EXPECT_TRUE(lock.owns_lock());
    return ++looks >= 2;
  };
  EXPECT_TRUE(clock->wait_until(lock, changed, kT0 + 1s, {}, second_look));
  EXPECT_EQ(clock->now(), kT0) << "the time stayed";

  EXPECT_FALSE(clock->wait_until(lock, changed, kT0 + 1s, {}, [] { return false; }));
  EXPECT_EQ(clock->now(), kT0 + 1s) << "nothing came: the time moved to the wait's end";

  bool queued = false;
  std::jthread sender([&] {
    std::lock_guard push(mutex);
    queued = true;
    changed.notify_all();
  });
  EXPECT_TRUE(clock->wait_until(lock, changed, std::nullopt, {}, [&] { return queued; }));
  EXPECT_EQ(clock->now(), kT0 + 1s) << "a wait without a time limit does not move the time";
}

}  // namespace
