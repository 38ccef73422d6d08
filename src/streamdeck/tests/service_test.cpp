// The service's hold on its runner thread: stopping waits at most half a
// second, and the thread is still joined in the end.
#include "streamdeck/service.hpp"

#include <gtest/gtest.h>

#include <condition_variable>

#include "runner_fixture.hpp"
#include "streamdeck/commands.hpp"
#include "test_support/eventually.hpp"

namespace streamdeck::testing {
namespace {

using Time = std::chrono::steady_clock;

TEST(DeckServiceTest, StopJoinsARunnerThatEndsAndBlanksItsKeypad) {
  streamdeck::testing::FakeBackend fake;
  const auto keypad = fake.attach(kMk2);
  auto studio = std::make_shared<Studio>();
  auto service = DeckService::start_runner(
      {recording_hooks(studio), nullptr, std::make_unique<streamdeck::testing::FakeBackend>(fake), base::system_clock(), {}});
  ASSERT_TRUE(test_support::eventually([&] { return deck_status(service->shared()).state == "connected"; }));

  service->stop();
  EXPECT_TRUE(service->stopping());
  EXPECT_EQ(keypad->open_now(), 0) << "joined: the keypad is closed";
  EXPECT_EQ(keypad->features().back(), Kind::from_ids(kVendorId, 0x0080)->reset_report());
}

TEST(DeckServiceTest, AStuckRunnerHoldsStopHalfASecondOnceAndIsJoinedAtTheEnd) {
  streamdeck::testing::FakeBackend fake;
  fake.attach(kMk2);
  std::mutex lock;
  std::condition_variable changed;
  bool inside = false, release = false;
  Hooks hooks;
  hooks.lock = [&] {
    std::unique_lock guard(lock);
    inside = true;
    changed.notify_all();
    changed.wait(guard, [&] { return release; });
    return std::optional(DeckLockGuard::without_lock());
  };
  auto service =
      DeckService::start_runner({hooks, nullptr, std::make_unique<streamdeck::testing::FakeBackend>(fake), base::system_clock(), {}});
  {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return inside; });
  }

  const auto began = Time::now();
  service->stop();
  EXPECT_GE(Time::now() - began, kStopWait);
  const auto again = Time::now();
  service->stop();
  EXPECT_LT(Time::now() - again, kStopWait) << "a second stop finds no thread to wait for";

  {
    std::lock_guard guard(lock);
    release = true;
  }
  changed.notify_all();
  service.reset();  // joins the thread, which saw the stop request
}

TEST(DeckServiceTest, AServiceWithoutARunnerStopsAtOnce) {
  DeckService service;
  service.stop();
  service.stop();
  EXPECT_TRUE(service.stopping());
}

}  // namespace
}  // namespace streamdeck::testing
