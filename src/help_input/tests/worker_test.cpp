// The worker hands steps to a recording input thread.
#include "help_input/worker.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "base/panic.hpp"

namespace help_input {
namespace {

using namespace std::chrono_literals;

// What the input thread saw, shared with the test.
struct Recording {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Op> steps;
  bool ended = false;
  bool alive_at_end = true;

  Worker::Body body() {
    return [this](base::Channel<Op>& queue, const std::atomic<bool>& alive) {
      while (auto step = queue.recv()) {
        std::lock_guard lock(mutex);
        steps.push_back(*step);
        changed.notify_all();
      }
      std::lock_guard lock(mutex);
      alive_at_end = alive.load();
      ended = true;
      changed.notify_all();
    };
  }

  bool wait_for_steps(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 30s, [&] { return steps.size() >= count; });
  }
};

TEST(Worker, StepsArriveInOrderAcrossCalls) {
  Recording recording;
  {
    auto worker = Worker::start(recording.body());
    ASSERT_TRUE(worker.has_value()) << worker.error();
    worker->send({Move{1, 2}, Button{false, true}});
    worker->send({Button{false, false}, Wheel{-3}, Key{true, true, 0x25}});
    ASSERT_TRUE(recording.wait_for_steps(5));
  }
  const std::vector<Op> expected = {Move{1, 2}, Button{false, true}, Button{false, false}, Wheel{-3},
                                    Key{true, true, 0x25}};
  EXPECT_EQ(recording.steps, expected);
}

TEST(Worker, DropClearsAliveThenEndsTheThread) {
  Recording recording;
  { auto worker = Worker::start(recording.body()); }
  // The destructor joined, so the thread has ended without waiting here.
  EXPECT_TRUE(recording.ended);
  EXPECT_FALSE(recording.alive_at_end);
}

TEST(Worker, PanicOfTheInputThreadIsSwallowed) {
  auto quiet = base::set_panic_hook([](const base::PanicInfo&) {});
  {
    auto worker = Worker::start([](base::Channel<Op>& queue, const std::atomic<bool>&) {
      if (queue.recv()) base::panic("input thread failed");
    });
    ASSERT_TRUE(worker.has_value());
    worker->send({Move{0, 0}, Move{1, 1}});
  }
  base::set_panic_hook(std::move(quiet));
  SUCCEED();
}

}  // namespace
}  // namespace help_input
