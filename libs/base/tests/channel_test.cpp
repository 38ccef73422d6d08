/*
 * Checks the primitives that pass values and signals between threads: a queue with an optional
 * bound, a slot that keeps the newest value, and a one-permit signal. Most cases run on one
 * thread; those about waking use a second, and hold whichever thread gets ahead.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/channel.hpp"
#include "base/notify.hpp"
#include "base/slot.hpp"

namespace base {
namespace {
using namespace std::chrono_literals;

TEST(Channel, BoundedRefusesWhenFullAndReopensAfterARecv) {
  Channel<int> channel(2);
  EXPECT_EQ(channel.try_send(1), SendResult::Sent);
  EXPECT_EQ(channel.try_send(2), SendResult::Sent);
  // The refused 3 is not queued: it has to be sent again after the recv, and then arrives once,
  // behind 2.
  EXPECT_EQ(channel.try_send(3), SendResult::Full);
  EXPECT_EQ(channel.recv(), 1);
  EXPECT_EQ(channel.try_send(3), SendResult::Sent);
  EXPECT_EQ(channel.recv(), 2);
  EXPECT_EQ(channel.recv(), 3);
}

TEST(Channel, UnboundedNeverFills) {
  Channel<int> channel;
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(channel.try_send(i), SendResult::Sent);
  EXPECT_EQ(channel.size(), 10000u);
}

TEST(Channel, RecvTimeoutGivesNothingWhenEmpty) {
  Channel<int> channel(1);
  EXPECT_EQ(channel.recv_timeout(5ms), std::nullopt);
}

// Closing refuses new values at once, but those already queued are still delivered before recv
// reports the end.
TEST(Channel, CloseDrainsThenEndsAndRefusesSenders) {
  Channel<int> channel(4);
  channel.send(7);
  channel.close();
  EXPECT_EQ(channel.try_send(8), SendResult::Closed);
  EXPECT_FALSE(channel.send(8));
  EXPECT_EQ(channel.recv(), 7);
  EXPECT_EQ(channel.recv(), std::nullopt);
}

TEST(Channel, BlockedSenderWakesWhenSpaceFrees) {
  Channel<int> channel(1);
  channel.send(1);
  // The sender either finds the channel full and waits, or arrives after the first recv. The order
  // is 1 then 2 in both cases.
  std::thread sender([&] { channel.send(2); });
  EXPECT_EQ(channel.recv(), 1);
  EXPECT_EQ(channel.recv(), 2);
  sender.join();
}

TEST(Channel, CloseWakesABlockedReceiver) {
  Channel<int> channel;
  std::thread receiver([&] { EXPECT_EQ(channel.recv(), std::nullopt); });
  // Gives the receiver time to block first; if it is late, recv finds the channel closed and the
  // result is the same.
  std::this_thread::sleep_for(5ms);
  channel.close();
  receiver.join();
}

TEST(Slot, NewestValueWinsAndSequenceCounts) {
  Slot<std::string> slot;
  EXPECT_EQ(slot.latest(), std::nullopt);
  slot.put("a");
  slot.put("b");
  auto entry = slot.latest();
  ASSERT_TRUE(entry);
  // The sequence counts puts, not reads, so the overwritten "a" still shows as a gap.
  EXPECT_EQ(entry->seq, 2u);
  EXPECT_EQ(entry->value, "b");
}

TEST(Slot, WaitNewerReturnsOnlyForAValueNotSeen) {
  Slot<int> slot;
  slot.put(1);
  // The first put has sequence 1, so a caller that has seen 1 waits in vain, while one that has
  // seen 0 gets the value.
  EXPECT_EQ(slot.wait_newer(1, 5ms), std::nullopt);
  auto seen = slot.wait_newer(0, 5ms);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->value, 1);
  std::thread producer([&] { slot.put(2); });
  // The long limit is there for a slow producer; the wait ends as soon as the second value is put.
  auto next = slot.wait_newer(1, 2s);
  producer.join();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->value, 2);
}

TEST(Notify, APermitGivenBeforeTheWaitIsKept) {
  Notify notify;
  // No permit has been given yet, so this wait must run out.
  EXPECT_FALSE(notify.wait(1ms));
  notify.notify();
  EXPECT_TRUE(notify.wait(1ms));
  EXPECT_FALSE(notify.wait(1ms)) << "one permit, used once";
}

}  // namespace
}  // namespace base
