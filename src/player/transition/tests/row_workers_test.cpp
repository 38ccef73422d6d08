#include "player/transition/row_workers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace player::transition
