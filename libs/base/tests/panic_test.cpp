/*
 * Raises panics and stray exceptions on threads made by the spawn functions and checks what the
 * panic hook receives, and that only the raising thread ends. The HookCapture tests record each
 * report in a vector, and join the thread before reading it. The remaining tests cover a panic on
 * the main thread, which ends the process, and run_on_stack, which runs a body on a stack of a
 * given size.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "base/catch_panic.hpp"
#include "base/panic.hpp"
#include "base/thread.hpp"

namespace base {
namespace {

// Swaps in a hook that records every panic for the length of one test. The hook keeps a pointer to
// this fixture, so TearDown has to put the previous hook back before the fixture is destroyed.
// seen_ has no lock: the side thread writes it, and the test reads it only after joining.
class HookCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = set_panic_hook([this](const PanicInfo& info) { seen_.push_back(info); });
  }
  void TearDown() override { set_panic_hook(previous_); }
  std::vector<PanicInfo> seen_;
  PanicHook previous_;
};

TEST_F(HookCapture, SideThreadPanicReachesTheHookAndEndsOnlyThatThread) {
  std::atomic<bool> after_panic{false};
  auto thread = spawn_thread("a-rather-long-thread-name", [&] {
    panic("it broke");
    after_panic = true;
  });
  ASSERT_TRUE(thread);
  thread->join();
  EXPECT_FALSE(after_panic);
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].message, "it broke");
  // The name given has 25 characters, of which "a-rather-long-t" remains; comparing the first 8
  // stays clear of the cut.
  EXPECT_EQ(seen_[0].thread.substr(0, 8), "a-rather") << "Linux keeps 15 bytes of a name";
  EXPECT_FALSE(seen_[0].main_thread);
  EXPECT_NE(seen_[0].location.find("panic_test.cpp:"), std::string::npos);
  EXPECT_FALSE(seen_[0].backtrace.empty());
}

TEST_F(HookCapture, SpawnThreadOrPanicRunsTheBodyOnANamedThread) {
  std::string name;
  std::thread thread = spawn_thread_or_panic("named-worker", [&] {
    // Room for the 15 bytes Linux keeps plus the terminating zero; pthread_getname_np fails on a
    // smaller buffer.
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
  });
  thread.join();
  EXPECT_EQ(name, "named-worker");
  EXPECT_TRUE(seen_.empty());
}

TEST_F(HookCapture, AStoppableThreadIsNamedAndToldToStopWhenDropped) {
  std::string name;
  bool stopped = false;
  {
    auto thread = spawn_stoppable_thread("stoppable", [&](std::stop_token stop) {
      char buffer[16] = {};
      pthread_getname_np(pthread_self(), buffer, sizeof buffer);
      name = buffer;
      std::mutex mutex;
      std::condition_variable_any asked;
      std::unique_lock lock(mutex);
      // The predicate is always false, so only a stop request ends this wait. wait then returns
      // the predicate's false, and stop_requested() supplies the true. A stop asked for before the
      // wait begins ends it at once.
      stopped = asked.wait(lock, stop, [] { return false; }) || stop.stop_requested();
    });
    ASSERT_TRUE(thread);
  }  // asks the body to stop, then joins it
  // name and stopped are plain variables written by the other thread; the join at the end of the
  // block makes reading them here well defined.
  EXPECT_EQ(name, "stoppable");
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(seen_.empty());
}

TEST_F(HookCapture, AStoppableThreadsPanicEndsOnlyThatThread) {
  auto thread = spawn_stoppable_thread("stop-panics", [](std::stop_token) { panic("gave up"); });
  ASSERT_TRUE(thread);
  thread->join();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].message, "gave up");
  EXPECT_EQ(seen_[0].thread, "stop-panics");
}

TEST_F(HookCapture, StrayExceptionsCarryTheirText) {
  // Not a Panic, yet the hook still runs and gets the what() text as its message.
  auto thread = spawn_thread("thrower", [] { throw std::runtime_error("bad input"); });
  ASSERT_TRUE(thread);
  thread->join();
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].message, "bad input");
  EXPECT_EQ(seen_[0].thread, "thrower");
}

TEST_F(HookCapture, CatchPanicHandsThePanicBackAndTheThreadGoesOn) {
  std::string resumed;
  bool went_on = false;
  auto thread = spawn_thread("catcher", [&] {
    EXPECT_EQ(catch_panic([] {}), nullptr);
    // catch_panic gives nullptr when the body returns and the exception when it panics, so this
    // thread carries on to the next line.
    const std::exception_ptr caught = catch_panic([] { panic("part failed"); });
    went_on = true;
    try {
      std::rethrow_exception(caught);
    } catch (const Panic& panic) {
      resumed = panic.message();
    }
  });
  ASSERT_TRUE(thread);
  thread->join();
  EXPECT_TRUE(went_on);
  EXPECT_EQ(resumed, "part failed");
  ASSERT_EQ(seen_.size(), 1u) << "the hook runs once, where the panic was raised";
}

TEST(Panic, MainThreadExitsWith101) {
  // EXPECT_EXIT runs the statement in a child process, so the test run survives; the pattern is
  // matched against the child's standard error.
  EXPECT_EXIT(panic("main thread fault"), ::testing::ExitedWithCode(101), "thread 'main' panicked at .*main thread fault");
}

TEST(RunOnStack, RunsTheBodyWithTheRequestedStack) {
  std::size_t big_array_sum = 0;
  auto result = run_on_stack("big-stack", 8 << 20, [&] {
    // 4 MiB of locals fit in the 8 MiB asked for but would overflow a much smaller stack. Writing
    // both ends touches the whole span, and volatile keeps the compiler from dropping the array; 1
    // + 2 gives the 3 checked below.
    volatile char buffer[4 << 20];
    buffer[0] = 1;
    buffer[sizeof buffer - 1] = 2;
    big_array_sum = static_cast<std::size_t>(buffer[0] + buffer[sizeof buffer - 1]);
  });
  ASSERT_TRUE(result);
  EXPECT_EQ(big_array_sum, 3u);
  EXPECT_FALSE(run_on_stack("tiny", 1, [] {})) << "a stack below the minimum is refused";
}

}  // namespace
}  // namespace base
