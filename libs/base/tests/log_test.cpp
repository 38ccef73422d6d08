/*
 * Checks the delivery of log lines to installed sinks, and above all what removing a sink
 * promises. Sinks are called in the order of their installation, and may themselves log, add sinks
 * or remove themselves. Removal from another thread returns only after a call in progress has
 * ended, so whatever the sink refers to can be freed right afterwards. The sinks are shared by the
 * whole process, so each test removes those it added.
 */
#include "base/log.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace base {
namespace {

// Records lines for as long as it lives. The sink holds this object's address, so the object must
// not be copied or moved, and lines is declared before id so that it exists before the sink can be
// called. The vector has no lock, so only one thread may log at a time.
struct Collected {
  std::vector<std::string> lines;
  LogSinkId id = add_log_sink([this](LogLevel level, std::string_view line) {
    lines.push_back(std::string(log_level_text(level)) + " " + std::string(line));
  });
  ~Collected() { remove_log_sink(id); }
};

TEST(Log, EverySinkGetsEachLineInTheOrderTheyWereInstalled) {
  std::vector<std::string> order;
  const LogSinkId first =
      add_log_sink([&](LogLevel, std::string_view line) { order.push_back("1:" + std::string(line)); });
  const LogSinkId second =
      add_log_sink([&](LogLevel, std::string_view line) { order.push_back("2:" + std::string(line)); });
  log_info("a");
  remove_log_sink(first);
  log_error("b");
  remove_log_sink(second);
  log_info("c");
  EXPECT_EQ(order, (std::vector<std::string>{"1:a", "2:a", "2:b"}));
}

TEST(Log, LevelsReachTheSink) {
  Collected collected;
  log_info("started");
  log_error("failed");
  EXPECT_EQ(collected.lines, (std::vector<std::string>{"info started", "error failed"}));
}

TEST(Log, ASinkMayLogAndInstallSinksWithoutDeadlock) {
  Collected collected;
  LogSinkId inner = 0;
  // The nested line passes through this sink too, and the test for "outer" keeps it from relaying
  // without end. Collected was installed earlier, so it has "outer" before "relayed" is logged.
  const LogSinkId relay = add_log_sink([&](LogLevel, std::string_view line) {
    if (line == "outer") {
      inner = add_log_sink([](LogLevel, std::string_view) {});
      log_info("relayed");
    }
  });
  log_info("outer");
  remove_log_sink(relay);
  remove_log_sink(inner);
  EXPECT_EQ(collected.lines, (std::vector<std::string>{"info outer", "info relayed"}));
}

TEST(LogRemoval, WaitsForACallInProgressOnAnotherThread) {
  Collected collected;
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool removal_returned = false;
  bool returned_while_inside = false;
  const LogSinkId slow = add_log_sink([&](LogLevel, std::string_view line) {
    if (line != "slow") return;
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    // Gives a removal that does not wait the time to return while this runs.
    changed.wait_for(lock, std::chrono::milliseconds(200), [&] { return removal_returned; });
    // Noted under the mutex, after the wait has ended by timeout or by an early removal. True
    // means that the removal came back while this call was still running.
    returned_while_inside = removal_returned;
    lock.unlock();
    // Logging while being removed must not deadlock the removal.
    log_info("from inside");
  });
  std::jthread logger([] { log_info("slow"); });
  {
    // The removal must start only once the sink is inside its call, or there would be nothing to
    // wait for.
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered; });
  }
  std::jthread remover([&] {
    remove_log_sink(slow);
    std::lock_guard lock(mutex);
    removal_returned = true;
    changed.notify_all();
  });
  // Both threads are joined before the results are read, so the reads below need no lock.
  logger.join();
  remover.join();
  EXPECT_FALSE(returned_while_inside);
  EXPECT_EQ(collected.lines, (std::vector<std::string>{"info slow", "info from inside"}));
}

// A test's capture sink freed as soon as it is removed while other threads log.
TEST(LogRemoval, ASinkFreedRightAfterItsRemovalIsNeverReachedAgain) {
  std::vector<std::jthread> loggers;
  for (int i = 0; i < 3; ++i) {
    loggers.emplace_back([](std::stop_token stop) {
      while (!stop.stop_requested()) log_info("busy");
    });
  }
  for (int round = 0; round < 2000; ++round) {
    // The sink gets the bare pointer while this loop owns the counter. A call arriving after the
    // removal would touch freed memory, which a memory checker reports; there is no expectation to
    // fail here.
    auto seen = std::make_unique<std::atomic<int>>(0);
    const LogSinkId id = add_log_sink([seen = seen.get()](LogLevel, std::string_view) {
      seen->fetch_add(1);
      // Yielding between the two touches makes it likelier that the removal falls in the middle of
      // a call.
      std::this_thread::yield();
      seen->fetch_add(1);
    });
    while (seen->load() == 0) std::this_thread::yield();
    remove_log_sink(id);
    seen.reset();
  }
}

TEST(LogRemoval, ASinkMayRemoveItselfFromInside) {
  Collected collected;
  LogSinkId self = 0;
  // The id is known only after the sink is installed, so it is captured by reference. Nothing logs
  // before it is assigned.
  self = add_log_sink([&](LogLevel, std::string_view line) {
    if (line != "leave") return;
    // Waiting here for the call in progress would mean waiting for itself, so a removal from
    // inside must return at once. The second "leave" then reaches only the collector, and "left"
    // appears once.
    remove_log_sink(self);
    log_info("left");
  });
  log_info("leave");
  log_info("leave");
  EXPECT_EQ(collected.lines, (std::vector<std::string>{"info leave", "info left", "info leave"}));
}

}  // namespace
}  // namespace base
