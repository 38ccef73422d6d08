#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <barrier>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "base/panic.hpp"
#include "kernel_test_support.hpp"
#include "tinynet/pool.hpp"

namespace tinynet::pool {
namespace {

using kernels::testing_support::panic_text;

std::string thread_name() {
  char buffer[16] = {};
  pthread_getname_np(pthread_self(), buffer, sizeof buffer);
  return buffer;
}

// Every part's thread name, part by part.
struct Calls {
  std::mutex mutex;
  std::map<std::size_t, std::vector<std::string>> by_part;
  void note(std::size_t part) {
    const std::lock_guard lock(mutex);
    by_part[part].push_back(thread_name());
  }
};

TEST(Pool, NoneOrOneThreadRunsPartZeroHere) {
  for (const std::size_t threads : {0u, 1u}) {
    Pool pool(threads);
    EXPECT_EQ(pool.workers(), 0u);
    Calls calls;
    const std::string here = thread_name();
    pool.run([&](std::size_t part) { calls.note(part); });
    ASSERT_EQ(calls.by_part.size(), 1u);
    EXPECT_EQ(calls.by_part[0], std::vector<std::string>{here});
  }
}

// A part goes to whichever thread is free first, the caller included once part 0 is done.
TEST(Pool, FourThreadsRunEachPartOnceWithPartZeroHere) {
  Pool pool(4);
  ASSERT_EQ(pool.workers(), 3u);
  const std::string here = thread_name();
  const std::set<std::string> threads{here, "tinynet-1", "tinynet-2", "tinynet-3"};
  for (int round = 0; round < 3; ++round) {
    Calls calls;
    std::atomic<int> finished{0};
    pool.run([&](std::size_t part) {
      calls.note(part);
      finished.fetch_add(1);
    });
    EXPECT_EQ(finished.load(), 4) << "run returns after every part has returned";
    ASSERT_EQ(calls.by_part.size(), 4u);
    EXPECT_EQ(calls.by_part[0], std::vector<std::string>{here});
    for (std::size_t part = 1; part <= 3; ++part) {
      ASSERT_EQ(calls.by_part[part].size(), 1u);
      EXPECT_TRUE(threads.contains(calls.by_part[part][0])) << calls.by_part[part][0];
    }
  }
}

// Parts that wait for each other need a thread each: the three workers are there.
TEST(Pool, FourThreadsAreTheCallerAndThreeNamedWorkers) {
  Pool pool(4);
  Calls calls;
  std::barrier all_in(4);
  pool.run([&](std::size_t part) {
    all_in.arrive_and_wait();
    calls.note(part);
  });
  std::set<std::string> names;
  for (const auto& [part, threads] : calls.by_part) names.insert(threads.begin(), threads.end());
  EXPECT_EQ(names, (std::set<std::string>{thread_name(), "tinynet-1", "tinynet-2", "tinynet-3"}));
}

class PoolPanics : public ::testing::Test {
 protected:
  // The caller runs on a side thread, where a panic unwinds instead of ending the process.
  std::string run_panicking(Pool& pool, std::size_t failing_part) {
    finished_.clear();
    std::atomic<bool> failed{false};
    return panic_text([&] {
      pool.run([&](std::size_t part) {
        if (part == failing_part) {
          failed = true;
          failed.notify_all();
          base::panic("part failed");
        }
        // The other parts finish only after the panic, so run must wait for them.
        if (failing_part < pool.workers() + 1) failed.wait(false);
        const std::lock_guard lock(mutex_);
        finished_.insert(part);
      });
    });
  }
  std::mutex mutex_;
  std::set<std::size_t> finished_;
};

TEST_F(PoolPanics, AWorkersPanicIsReportedAfterTheOtherPartsAndThePoolGoesOn) {
  Pool pool(4);
  EXPECT_EQ(run_panicking(pool, 2), "tinynet worker panicked");
  EXPECT_EQ(finished_, (std::set<std::size_t>{0, 1, 3}));
  EXPECT_EQ(run_panicking(pool, 99), "no panic") << "the worker survived its panicking part";
  EXPECT_EQ(finished_, (std::set<std::size_t>{0, 1, 2, 3}));
}

TEST_F(PoolPanics, TheCallersOwnPanicIsResumedInPreference) {
  Pool pool(4);
  std::string text = panic_text([&] {
    pool.run([&](std::size_t part) {
      if (part == 0) base::panic("caller part failed");
      base::panic("worker part failed");
    });
  });
  EXPECT_EQ(text, "caller part failed");
  EXPECT_EQ(run_panicking(pool, 0), "part failed");
  EXPECT_EQ(finished_, (std::set<std::size_t>{1, 2, 3})) << "the workers finished before the panic went on";
}

TEST(Pool, DropReturnsAfterEveryWorkerEnded) {
  std::atomic<int> alive{0};
  {
    Pool pool(5);
    // Each worker notes it is alive; the thread-local's destructor runs as the thread ends.
    struct Mark {
      std::atomic<int>* alive = nullptr;
      ~Mark() {
        if (alive) alive->fetch_sub(1);
      }
    };
    std::barrier all_in(5);  // every part on a thread of its own
    pool.run([&](std::size_t part) {
      all_in.arrive_and_wait();
      thread_local Mark mark;
      if (part != 0 && mark.alive == nullptr) {
        mark.alive = &alive;
        alive.fetch_add(1);
      }
    });
    EXPECT_EQ(alive.load(), 4);
  }
  EXPECT_EQ(alive.load(), 0);
}

}  // namespace
}  // namespace tinynet::pool
