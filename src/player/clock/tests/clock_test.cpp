/*
 * Checks that a held clock moves by exactly the slept time, stands still under a hold and shares
 * both with its copies, and that a real clock ignores holds. Held times are compared exactly, real
 * ones by bounds.
 */
#include "player/clock/clock.hpp"

#include <gtest/gtest.h>

namespace player::clock {
namespace {

using namespace std::chrono_literals;

const Instant kT0 = Instant{} + 5s;

TEST(HeldClock, StandsStillWhileHeldAndMovesAfterRelease) {
  const Clock clock = Clock::held(kT0);
  clock.hold();
  clock.sleep(10ms);
  EXPECT_EQ(clock.now(), kT0);
  clock.release();
  clock.sleep(10ms);
  // 10 ms and not 20: the sleep made under the hold is lost.
  EXPECT_EQ(clock.now(), kT0 + 10ms);
}

TEST(HeldClock, ReleaseNeverGoesBelowZero) {
  const Clock clock = Clock::held(kT0);
  clock.release();
  EXPECT_EQ(clock.holds(), 0u);
  // The earlier stray release must not cancel this hold.
  clock.hold();
  EXPECT_EQ(clock.holds(), 1u);
}

TEST(HeldClock, CopiesShareOneTime) {
  const Clock clock = Clock::held(kT0);
  const Clock copy = clock;
  copy.hold();
  clock.sleep(1s);
  EXPECT_EQ(copy.now(), kT0);
  // Releases through the original the hold taken through the copy.
  clock.release();
  copy.sleep(1s);
  EXPECT_EQ(clock.now(), kT0 + 1s);
}

TEST(HeldClock, SleepUntilAdvancesExactlyToTheTarget) {
  const Clock clock = Clock::held(kT0);
  clock.sleep_until(kT0 + 33ms);
  EXPECT_EQ(clock.now(), kT0 + 33ms);
}

TEST(Clock, SleepUntilThePastReturnsAtOnceOnBothKinds) {
  const Clock held = Clock::held(kT0);
  held.sleep_until(kT0 - 1s);
  EXPECT_EQ(held.now(), kT0);

  const Clock real = Clock::real();
  const auto before = std::chrono::steady_clock::now();
  real.sleep_until(real.now() - 1s);
  // Well under the 1 s offset, with room for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
}

TEST(Clock, SinceALaterTimeIsZero) {
  EXPECT_EQ(Clock::held(kT0).since(kT0 + 1s), Duration::zero());
  EXPECT_EQ(Clock::held(kT0).since(kT0 - 2s), Duration(2s));
  const Clock real = Clock::real();
  EXPECT_EQ(real.since(real.now() + 1h), Duration::zero());
}

TEST(Clock, HoldsChangeNothingOnARealClock) {
  const Clock real = Clock::real();
  real.hold();
  EXPECT_EQ(real.holds(), 0u);
  // The hold is still in place here, yet the time must move on.
  const Instant before = real.now();
  real.sleep(1ms);
  EXPECT_GT(real.now(), before);
  real.release();
  EXPECT_FALSE(real.is_held());
}

}  // namespace
}  // namespace player::clock
