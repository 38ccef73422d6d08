/*
 * Checks that ThreadKeeper joins finished threads by itself, that join_all waits for running ones,
 * and that a move carries the threads along. Bodies that must still be running are held at a
 * promise's gate, so the counts do not depend on timing. Joins that happen in the background are
 * awaited by polling unjoined().
 */
#include "base/thread_keeper.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "base/panic.hpp"

namespace {

using namespace std::chrono_literals;

// Polls `done` until it holds or a generous bound has passed.
template <typename Fn>
bool eventually(Fn done) {
  // Far longer than the joins should take, so a slow machine passes, while a join that never comes
  // fails the test instead of hanging it.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(ThreadKeeper, JoinsAFinishedThreadWithoutBeingAsked) {
  base::ThreadKeeper keeper;
  ASSERT_TRUE(keeper.spawn("short", [] {}));
  EXPECT_TRUE(eventually([&] { return keeper.unjoined() == 0; }));
}

TEST(ThreadKeeper, SpawnNeverWaitsForARunningBodyAndJoinAllWaitsForIt) {
  base::ThreadKeeper keeper;
  std::promise<void> release;
  std::atomic<bool> ran = false;
  // The body cannot finish before release is set, so a spawn that waited for it would never
  // return. A shared_future can be copied, and so can the lambda that holds it.
  ASSERT_TRUE(keeper.spawn("held", [&, gate = release.get_future().share()] {
    gate.wait();
    ran = true;
  }));
  EXPECT_EQ(keeper.unjoined(), 1u);
  // The gate is opened from another thread because this one goes on to block in join_all.
  std::thread releaser([&] { release.set_value(); });
  keeper.join_all();
  EXPECT_TRUE(ran);
  EXPECT_EQ(keeper.unjoined(), 0u);
  releaser.join();
}

TEST(ThreadKeeper, StartsThreadsAgainAfterJoinAll) {
  base::ThreadKeeper keeper;
  ASSERT_TRUE(keeper.spawn("first", [] {}));
  keeper.join_all();
  std::atomic<bool> ran = false;
  ASSERT_TRUE(keeper.spawn("second", [&] { ran = true; }));
  EXPECT_TRUE(eventually([&] { return ran && keeper.unjoined() == 0; }));
}

TEST(ThreadKeeper, ManyShortThreadsAreAllJoined) {
  base::ThreadKeeper keeper;
  std::atomic<int> count = 0;
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(keeper.spawn("many", [&] { ++count; }));
  EXPECT_TRUE(eventually([&] { return keeper.unjoined() == 0; }));
  // With nothing left unjoined, all 50 bodies have ended, so the count is final.
  EXPECT_EQ(count, 50);
}

TEST(ThreadKeeper, AMovedKeeperOwnsTheThreadsStartedBeforeTheMove) {
  base::ThreadKeeper first;
  std::promise<void> release;
  std::atomic<bool> ran = false;
  ASSERT_TRUE(first.spawn("held", [&, gate = release.get_future().share()] {
    gate.wait();
    ran = true;
  }));
  // The held thread is still running during the move, so second has to count it and wait for it in
  // join_all.
  base::ThreadKeeper second = std::move(first);
  EXPECT_EQ(second.unjoined(), 1u);
  std::thread releaser([&] { release.set_value(); });
  second.join_all();
  EXPECT_TRUE(ran);
  releaser.join();
  // The old keeper is empty and usable again.
  ASSERT_TRUE(first.spawn("again", [] {}));
  // The old keeper also joins by itself again, not only starts threads.
  EXPECT_TRUE(eventually([&] { return first.unjoined() == 0; }));
}

TEST(ThreadKeeper, JoinsAThreadWhoseBodyPanickedWithoutBeingAsked) {
  // The silent hook keeps the expected panic out of the test output. It is put back only after the
  // wait for the join, so the panic cannot reach the previous hook.
  const base::PanicHook previous = base::set_panic_hook([](const base::PanicInfo&) {});
  base::ThreadKeeper keeper;
  ASSERT_TRUE(keeper.spawn("panics", [] { base::panic("failed part"); }));
  EXPECT_TRUE(eventually([&] { return keeper.unjoined() == 0; }));
  base::set_panic_hook(previous);
}

}  // namespace
