#include "vision/worker/worker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

#include "eventually.hpp"

namespace {

using vision::testing::eventually;
using Worker = vision::worker::Worker<int, int>;

// A body that records its inputs and can be held inside a run.
struct Script {
  std::mutex mutex;
  std::vector<int> seen;
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::atomic<int> entered = 0;
  int free_below = 0;  // inputs below this run through without being held

  Worker::SetUp set_up() {
    return [this] {
      return Worker::Body([this](int input) {
        {
          std::lock_guard lock(mutex);
          seen.push_back(input);
        }
        ++entered;
        if (input >= free_below) gate.wait();
        return input * 10;
      });
    };
  }
  std::vector<int> inputs() {
    std::lock_guard lock(mutex);
    return seen;
  }
};

class WorkerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!released_) script.release.set_value();
    keeper.join_all();
  }
  void release() {
    script.release.set_value();
    released_ = true;
  }

  base::ThreadKeeper keeper;
  Script script;

 private:
  bool released_ = false;
};

TEST_F(WorkerTest, OffersWhileTheBodyIsBusyLeaveOnlyTheLastOne) {
  auto worker = Worker::start("test-worker", script.set_up(), keeper);
  ASSERT_TRUE(worker);
  worker->offer(1);
  ASSERT_TRUE(eventually([&] { return script.entered == 1; }));
  worker->offer(2);
  worker->offer(3);
  worker->offer(4);
  release();
  std::optional<int> newest;
  ASSERT_TRUE(eventually([&] {
    if (auto r = worker->take_newest()) newest = r;
    return newest == 40;
  }));
  EXPECT_EQ(script.inputs(), (std::vector<int>{1, 4}));
}

TEST_F(WorkerTest, OnlyTheLastOfSeveralWaitingResultsIsTaken) {
  script.free_below = 4;
  auto worker = Worker::start("test-worker", script.set_up(), keeper);
  ASSERT_TRUE(worker);
  for (int i = 1; i <= 4; ++i) {
    worker->offer(i);
    ASSERT_TRUE(eventually([&] { return script.entered == i; }));
  }
  // The thread sent the results of 1 to 3 before it took 4.
  EXPECT_EQ(worker->take_newest(), 30);
  EXPECT_EQ(worker->take_newest(), std::nullopt);
}

TEST_F(WorkerTest, DroppingAWaitingWorkerEndsItsThreadWithoutRunningTheBody) {
  auto worker = Worker::start("test-worker", script.set_up(), keeper);
  ASSERT_TRUE(worker);
  worker.reset();
  EXPECT_TRUE(eventually([&] { return keeper.unjoined() == 0; }));
  EXPECT_TRUE(script.inputs().empty());
}

TEST_F(WorkerTest, AnInputPendingAtTheDropIsNeverWorkedOn) {
  auto worker = Worker::start("test-worker", script.set_up(), keeper);
  ASSERT_TRUE(worker);
  worker->offer(1);
  ASSERT_TRUE(eventually([&] { return script.entered == 1; }));
  worker->offer(2);  // waits behind the held run
  worker.reset();
  release();
  EXPECT_TRUE(eventually([&] { return keeper.unjoined() == 0; }));
  EXPECT_EQ(script.inputs(), (std::vector<int>{1}));
}

TEST_F(WorkerTest, DroppingDuringARunReturnsAtOnceAndTheKeeperJoinsTheThreadLater) {
  auto worker = Worker::start("test-worker", script.set_up(), keeper);
  ASSERT_TRUE(worker);
  worker->offer(1);
  ASSERT_TRUE(eventually([&] { return script.entered == 1; }));
  worker.reset();  // the body is still held: this must not wait for it
  EXPECT_EQ(keeper.unjoined(), 1u);
  release();
  EXPECT_TRUE(eventually([&] { return keeper.unjoined() == 0; }));
}

TEST_F(WorkerTest, JoinAllWaitsForEveryDroppedWorkerThread) {
  for (int i = 0; i < 3; ++i) {
    auto worker = Worker::start("test-worker", script.set_up(), keeper);
    ASSERT_TRUE(worker);
    worker->offer(i);
    ASSERT_TRUE(eventually([&] { return script.entered == i + 1; }));
  }  // each worker is dropped inside its held run
  EXPECT_EQ(keeper.unjoined(), 3u);
  std::thread releaser([&] { release(); });
  keeper.join_all();
  EXPECT_EQ(keeper.unjoined(), 0u);
  releaser.join();
}

// An input comes back once the thread is done with it, or when a later offer
// replaces it unworked; one spare is kept, the first to come back.
TEST_F(WorkerTest, FinishedAndReplacedInputsComeBackAsTheSpare) {
  auto worker = Worker::start("test-worker", script.set_up(), keeper);
  ASSERT_TRUE(worker);
  worker->offer(1);
  ASSERT_TRUE(eventually([&] { return script.entered == 1; }));
  EXPECT_EQ(worker->take_spare(), std::nullopt) << "1 is being worked on";
  worker->offer(2);
  worker->offer(3);
  EXPECT_EQ(worker->take_spare(), 2);
  EXPECT_EQ(worker->take_spare(), std::nullopt);
  release();
  ASSERT_TRUE(eventually([&] { return worker->take_newest() == 30; }));
  EXPECT_EQ(worker->take_spare(), 1) << "3 came back while 1 was still the spare";
  EXPECT_EQ(worker->take_spare(), std::nullopt);
}

// The spare is the very input offered: its memory is what the owner fills again.
TEST_F(WorkerTest, TheSpareKeepsTheMemoryOfTheInputOffered) {
  using Buffers = vision::worker::Worker<std::vector<int>, int>;
  auto worker = Buffers::start(
      "test-worker", [] { return Buffers::Body([](std::vector<int>& in) { return in.front(); }); }, keeper);
  ASSERT_TRUE(worker);
  std::vector<int> input(1000, 7);
  const int* memory = input.data();
  worker->offer(std::move(input));
  std::optional<std::vector<int>> spare;
  ASSERT_TRUE(eventually([&] { return (spare = worker->take_spare()).has_value(); }));
  EXPECT_EQ(spare->data(), memory);
  EXPECT_EQ(worker->take_newest(), 7);
}

TEST_F(WorkerTest, AnEmptySetUpEndsTheThreadAndOffersStayHarmless) {
  auto worker = Worker::start("test-worker", [] { return Worker::Body(); }, keeper);
  ASSERT_TRUE(worker);
  EXPECT_TRUE(eventually([&] { return keeper.unjoined() == 0; }));
  worker->offer(1);
  EXPECT_EQ(worker->take_newest(), std::nullopt);
}

}  // namespace
