// The power keys: which presses fire which slot, the press queued off the
// key-event thread, and what a press fires on the board.
#include "powers/keys.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <boost/asio/thread_pool.hpp>

#include "board_fixture.hpp"
#include "powers/powers.hpp"
#include "test_support/log_lines.hpp"

namespace powers::keys {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kControlShift = shell::kControl | shell::kShift;

TEST(PowerKeys, EightShortcutsOfControlShiftAndADigit) {
  const auto keys = shortcuts();
  ASSERT_EQ(keys.size(), 8u);
  // Slots count from 0 and keys from 1: slot 0 is the key "1" and slot 7 the key "8".
  for (int slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(keys[slot].modifiers, kControlShift);
    EXPECT_EQ(keys[slot].key, std::to_string(slot + 1));
  }
}

// The handler as the shortcut facility calls it, with a queue that runs each
// job at once and records the slots fired.
TEST(PowerKeys, OnlyExactlyControlShiftWithDigitsOneToEightFire) {
  struct Case {
    unsigned modifiers;
    std::string key;
    std::optional<int> slot;
  };
  std::vector<Case> cases;
  for (int digit = 1; digit <= 8; ++digit) cases.push_back({kControlShift, std::to_string(digit), digit - 1});
  // An extra modifier refuses the press just as a missing one does. "12" and "F1" show that the
  // whole key name must match, not merely a digit in it.
  const Case refused[] = {
      {kControlShift, "9", std::nullopt},
      {kControlShift, "0", std::nullopt},
      {kControlShift | shell::kAlt, "1", std::nullopt},
      {kControlShift | shell::kSuper, "1", std::nullopt},
      {shell::kControl | shell::kAlt, "1", std::nullopt},
      {shell::kControl, "1", std::nullopt},
      {shell::kShift, "1", std::nullopt},
      {kControlShift, "F1", std::nullopt},
      {kControlShift, "12", std::nullopt},
  };
  cases.insert(cases.end(), std::begin(refused), std::end(refused));
  for (const Case& c : cases) {
    std::vector<int> fired;
    // The job runs inside the call, so the list of fired slots is complete as soon as on_key
    // returns and needs no lock.
    const auto on_key = handler(
        [](std::function<void()> job) -> std::expected<void, std::string> {
          job();
          return {};
        },
        [&](int slot) { fired.push_back(slot); });
    on_key({c.modifiers, c.key});
    EXPECT_EQ(fired, c.slot ? std::vector<int>{*c.slot} : std::vector<int>{}) << c.modifiers << " " << c.key;
  }
}

TEST(PowerKeys, APressRunsOnThePoolAndTheKeyThreadDoesNotWaitForIt) {
  boost::asio::thread_pool pool(1);
  std::promise<void> release;
  std::promise<std::thread::id> fired_on;
  // The queue decides where the job runs, and here that is the pool's single thread. The callback
  // may run only once, since a second get_future on the same promise throws.
  const auto on_key = handler(queue_on(pool.get_executor()), [&](int slot) {
    release.get_future().wait();  // a power that takes its time
    fired_on.set_value(std::this_thread::get_id());
    EXPECT_EQ(slot, 2);
  });
  // If the press waited for the power, the test would hang here, because the release comes on the
  // next line from this same thread.
  on_key({kControlShift, "3"});  // returns while the power is still held up
  release.set_value();
  auto fired = fired_on.get_future();
  // The limit turns a job that never runs into a failed test instead of an endless wait.
  ASSERT_EQ(fired.wait_for(30s), std::future_status::ready);
  EXPECT_NE(fired.get(), std::this_thread::get_id());
  // The job still checks its slot after it has set the promise, and it uses locals by reference,
  // so the pool must finish before they go away.
  pool.join();
}

TEST(PowerKeys, APressThatCannotBeQueuedIsReportedAndFiresNothing) {
  test_support::LogLines lines;
  int fired = 0;
  // This queue drops the job and gives a reason. The handler has to log it, as nobody else learns
  // of the lost press; the line names the key, 4, and not the slot, 3.
  const auto on_key = handler(
      [](std::function<void()>) -> std::expected<void, std::string> { return std::unexpected("pool stopped"); },
      [&](int) { ++fired; });
  on_key({kControlShift, "4"});
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(lines.take(), "power key 4: pool stopped\n");
}

}  // namespace
}  // namespace powers::keys

namespace powers::testing {
namespace {

constexpr const char* kFourCards = R"([
  {"id":"a","name":"A","kind":"card","design":"x2","ms":6000,"at":[0.5,0.5],"size":0.6,"entry":"smash"},
  {"id":"b","name":"B","kind":"card","design":"x3","ms":6000,"at":[0.5,0.5],"size":0.6,"entry":"smash"},
  {"id":"c","name":"C","kind":"card","design":"glove","ms":6000,"at":[0.5,0.5],"size":0.6,"entry":"smash"},
  {"id":"d","name":"D","kind":"card","design":"fire","ms":6000,"at":[0.5,0.5],"size":0.6,"entry":"smash"}])";

// Hands out a copy of the id, so nothing from the board is used after the state's with() has
// returned. No value means that no power is running.
std::optional<std::string> running_id(board::State& state) {
  return state.with([](board::Board& board) -> std::optional<std::string> {
    return board.running ? std::optional(board.running->id) : std::nullopt;
  });
}

TEST_F(BoardTest, AKeyPastTheEndOfTheListDoesNothingAndSaysNothing) {
  store(kFourCards);
  test_support::LogLines lines;
  // Four powers fill slots 0 to 3, so slot 4 is the first one past the end. An unused key is
  // normal and is not logged, unlike a power that fails to start.
  keys::press(state, 4);  // Control+Shift+5
  EXPECT_EQ(running_id(state), std::nullopt);
  EXPECT_TRUE(states().empty());
  EXPECT_EQ(lines.take(), "");
  keys::press(state, 3);
  EXPECT_EQ(running_id(state), "d");
}

TEST_F(BoardTest, AClipPowerWithoutItsClipOrASoundIsReportedAndTheRunningPowerStays) {
  store(R"([
    {"id":"a","name":"A","kind":"card","design":"x2","ms":6000,"at":[0.5,0.5],"size":0.6,"entry":"smash"},
    {"id":"horn","name":"Horn","kind":"clip","clip":"not-cached","at":[0.5,0.5],"size":1,"entry":"none"}])");
  keys::press(state, 0);
  ASSERT_EQ(running_id(state), "a");
  // The first power has already been announced, so its count is the base line: the refused press
  // must add no state.
  const auto announced = states().size();
  test_support::LogLines lines;
  keys::press(state, 1);  // Control+Shift+2
  EXPECT_EQ(lines.take(), "power key 2: not_ready\n");
  EXPECT_EQ(running_id(state), "a");
  EXPECT_EQ(states().size(), announced);
}

TEST_F(BoardTest, TheKeysFollowAReorderedListAtOnce) {
  store(kFourCards);
  keys::press(state, 0);
  EXPECT_EQ(running_id(state), "a");
  store(R"([
    {"id":"c","name":"C","kind":"card","design":"glove","ms":6000,"at":[0.5,0.5],"size":0.6,"entry":"smash"},
    {"id":"a","name":"A","kind":"card","design":"x2","ms":6000,"at":[0.5,0.5],"size":0.6,"entry":"smash"}])");
  // The same slot now fires "c", because a press looks its power up in the list as it stands and
  // keeps no id per key. It also takes over from "a", which was still running.
  keys::press(state, 0);
  EXPECT_EQ(running_id(state), "c");
}

}  // namespace
}  // namespace powers::testing
