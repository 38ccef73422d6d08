#include "player/transition/row_workers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/panic.hpp"

namespace player::transition {
namespace {

using namespace std::chrono_literals;

// Every row is done exactly once, for heights the parts do not divide and for
// heights smaller than the number of parts, job after job on the same workers.
TEST(RowWorkers, EachRunCoversEveryRowOnce) {
  RowWorkers workers;
  for (int round = 0; round < 3; ++round) {
    for (const std::uint32_t height : {0u, 1u, 2u, 3u, 5u, 7u, 960u, 1921u}) {
      std::vector<int> done(height, 0);
      workers.run(height, [&](std::uint32_t first, std::uint32_t last) {
        ASSERT_LE(first, last);
        ASSERT_LE(last, height);
        for (std::uint32_t y = first; y < last; ++y) ++done[y];
      });
      EXPECT_EQ(done, std::vector<int>(height, 1)) << height;
    }
  }
}

// While the caller is busy with its part, a worker takes another.
TEST(RowWorkers, WorkersTakePartsWhileTheCallerIsBusy) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "no workers on a single processor";
  RowWorkers workers;
  std::mutex mutex;
  std::condition_variable entered;
  std::set<std::thread::id> threads;
  workers.run(960, [&](std::uint32_t, std::uint32_t) {
    std::unique_lock lock(mutex);
    threads.insert(std::this_thread::get_id());
    entered.notify_all();
    entered.wait_for(lock, 10s, [&] { return threads.size() >= 2; });
  });
  EXPECT_GE(threads.size(), 2u);
}

// A panicking part is passed on to the caller once the other parts are done,
// and the workers blend the next frame.
TEST(RowWorkers, APartsPanicReachesTheCallerAfterTheOtherParts) {
  const base::PanicHook previous = base::set_panic_hook([](const base::PanicInfo&) {});
  RowWorkers workers;
  std::string text = "no panic";
  std::vector<int> done(960, 0);
  std::uint32_t failed_from = 0;
  // On a side thread, where a panic unwinds instead of ending the process.
  std::thread([&] {
    try {
      workers.run(960, [&](std::uint32_t first, std::uint32_t last) {
        if (last == 960) {
          failed_from = first;
          base::panic("last rows failed");
        }
        for (std::uint32_t y = first; y < last; ++y) ++done[y];
      });
    } catch (const base::Panic& panic) {
      text = panic.message();
    }
  }).join();
  base::set_panic_hook(previous);
  EXPECT_EQ(text, "last rows failed");
  std::vector<int> expected(960, 0);
  std::fill(expected.begin(), expected.begin() + failed_from, 1);
  EXPECT_EQ(done, expected) << "every other part had finished";
  std::vector<int> again(960, 0);
  workers.run(960, [&](std::uint32_t first, std::uint32_t last) {
    for (std::uint32_t y = first; y < last; ++y) ++again[y];
  });
  EXPECT_EQ(again, std::vector<int>(960, 1));
}

}  // namespace
}  // namespace player::transition
