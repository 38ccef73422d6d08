#include "base/fork_join.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <barrier>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/panic.hpp"

namespace base {
namespace {

std::string thread_name() {
  char buffer[16] = {};
  pthread_getname_np(pthread_self(), buffer, sizeof buffer);
  return buffer;
}

// The message an outcome's exception carries, or "none".
std::string message_of(const std::exception_ptr& failed) {
  if (!failed) return "none";
  try {
    std::rethrow_exception(failed);
  } catch (const Panic& panic) {
    return panic.message();
  } catch (const std::exception& error) {
    return error.what();
  }
}

class ForkJoinTest : public ::testing::Test {
 protected:
  // The tests' panics are expected: keep them out of the log.
  void SetUp() override { previous_ = set_panic_hook([](const PanicInfo&) {}); }
  void TearDown() override { set_panic_hook(previous_); }
  // Runs `body` on a side thread, where a panic unwinds instead of ending the process.
  static void on_side_thread(const std::function<void()>& body) { std::thread(body).join(); }
  PanicHook previous_;
};

TEST_F(ForkJoinTest, EveryPartRunsOnceJobAfterJob) {
  for (const std::size_t threads : {0u, 1u, 2u, 4u}) {
    ForkJoin pool("fj", threads);
    EXPECT_EQ(pool.workers(), threads < 2 ? 0 : threads - 1);
    EXPECT_FALSE(pool.start_error());
    for (int round = 0; round < 3; ++round)
      for (const std::size_t parts : {0u, 1u, 3u, 4u, 11u}) {
        std::vector<std::atomic<int>> calls(parts);
        const ForkJoin::Outcome outcome = pool.run(parts, [&](std::size_t part) { calls.at(part).fetch_add(1); });
        EXPECT_FALSE(outcome.first_part);
        EXPECT_FALSE(outcome.other_part);
        for (std::size_t part = 0; part < parts; ++part)
          EXPECT_EQ(calls[part].load(), 1) << threads << " threads, part " << part << " of " << parts;
      }
  }
}

// Parts that wait for each other can only finish on as many threads as parts:
// part 0 on the caller, the others on the named workers.
TEST_F(ForkJoinTest, PartZeroRunsOnTheCallerAndTheOthersOnTheWorkers) {
  ForkJoin pool("fj", 4);
  const std::string here = thread_name();
  std::barrier all_in(4);
  std::mutex mutex;
  std::map<std::size_t, std::string> names;
  pool.run_or_rethrow(4, [&](std::size_t part) {
    all_in.arrive_and_wait();
    const std::lock_guard lock(mutex);
    names[part] = thread_name();
  });
  EXPECT_EQ(names[0], here);
  std::set<std::string> workers;
  for (std::size_t part = 1; part < 4; ++part) workers.insert(names[part]);
  EXPECT_EQ(workers, (std::set<std::string>{"fj-1", "fj-2", "fj-3"}));
}

// With one worker held in part 1 until part 2 has run, only the caller can run part 2.
TEST_F(ForkJoinTest, TheCallerTakesPartsNoWorkerHasTaken) {
  ForkJoin pool("fj", 2);
  std::atomic<bool> part_two_ran{false};
  std::atomic<bool> worker_in_part_one{false};
  std::string part_two_thread;
  const std::string here = thread_name();
  pool.run_or_rethrow(3, [&](std::size_t part) {
    if (part == 0) worker_in_part_one.wait(false);  // so the worker surely holds part 1
    if (part == 1) {
      worker_in_part_one = true;
      worker_in_part_one.notify_all();
      part_two_ran.wait(false);
    }
    if (part == 2) {
      part_two_thread = thread_name();
      part_two_ran = true;
      part_two_ran.notify_all();
    }
  });
  EXPECT_EQ(part_two_thread, here);
}

void panics_are_handed_back() {
  struct Case {
    std::set<std::size_t> failing;
    std::string first_part, other_part;
  };
  ForkJoin pool("fj", 4);
  for (const Case& c : {Case{{2}, "none", "part 2"}, Case{{0}, "part 0", "none"}, Case{{0, 3}, "part 0", "part 3"},
                        Case{{}, "none", "none"}}) {
    std::atomic<int> ended{0};
    const ForkJoin::Outcome outcome = pool.run(4, [&](std::size_t part) {
      ++ended;
      if (c.failing.contains(part)) panic("part " + std::to_string(part));
    });
    EXPECT_EQ(ended.load(), 4);
    EXPECT_EQ(message_of(outcome.first_part), c.first_part);
    EXPECT_EQ(message_of(outcome.other_part), c.other_part);
  }
  std::string resumed = "no panic";
  try {
    pool.run_or_rethrow(4, [](std::size_t part) {
      if (part != 0) panic("a worker's part");
    });
  } catch (const Panic& panic) {
    resumed = panic.message();
  }
  EXPECT_EQ(resumed, "a worker's part");
}

TEST_F(ForkJoinTest, PanicsAreHandedBackAfterEveryPartEndedAndThePoolGoesOn) {
  on_side_thread([] { panics_are_handed_back(); });
}

// A job started inside a part runs on that part's thread, so a nested job can
// neither wait for the busy workers nor start threads of its own.
TEST_F(ForkJoinTest, AJobInsideAPartRunsOnItsThread) {
  ForkJoin pool("fj", 3);
  ForkJoin other("other", 3);
  EXPECT_FALSE(ForkJoin::in_part());
  std::mutex mutex;
  std::map<std::size_t, std::set<std::thread::id>> nested_threads;
  std::atomic<int> nested_calls{0};
  pool.run_or_rethrow(3, [&](std::size_t outer) {
    EXPECT_TRUE(ForkJoin::in_part());
    for (ForkJoin* nested : {&pool, &other})
      nested->run_or_rethrow(4, [&](std::size_t) {
        ++nested_calls;
        const std::lock_guard lock(mutex);
        nested_threads[outer].insert(std::this_thread::get_id());
      });
    const std::lock_guard lock(mutex);
    EXPECT_EQ(nested_threads[outer], std::set<std::thread::id>{std::this_thread::get_id()});
  });
  EXPECT_EQ(nested_calls.load(), 3 * 2 * 4);
  EXPECT_FALSE(ForkJoin::in_part());
}

TEST(Processors, AtLeastOne) { EXPECT_GE(processors(), 1u); }

TEST(Processors, CountsOnlyThoseTheThreadMayRunOn) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  int first = 0;
  while (!CPU_ISSET(first, &allowed)) ++first;
  // Pinned in a thread of its own, so that the other tests keep every processor.
  std::size_t pinned = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    pinned = processors();
  }).join();
  EXPECT_EQ(pinned, 1u);
}

}  // namespace
}  // namespace base
