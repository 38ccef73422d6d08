// Waits for gift clips on the runtime's timers: found when the clip comes,
// none when its time runs out, silent once cancelled.
#include "show_out/clip_wait.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <latch>

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "shell/runtime.hpp"
#include "test_support/temp_dir.hpp"

namespace show_out {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ClipWaitTest : public ::testing::Test {
 protected:
  ~ClipWaitTest() override { runtime.stop(); }

  // The answer of one wait, or "(none)" after 20 s.
  static std::optional<std::optional<fs::path>> answer(std::future<std::optional<fs::path>>& future) {
    if (future.wait_for(20s) != std::future_status::ready) return std::nullopt;
    return future.get();
  }

  test_support::TempDir dir;
  shell::Runtime runtime{2, 1};
};

TEST_F(ClipWaitTest, AClipThatArrivesLaterIsFound) {
  ClipWaits waits(runtime.executor());
  std::promise<std::optional<fs::path>> done;
  auto future = done.get_future();
  ASSERT_TRUE(waits.wait(dir.path(), "gift-7", [&](std::optional<fs::path> file) { done.set_value(std::move(file)); }));
  // The download lands 300 ms later.
  boost::asio::steady_timer later(runtime.executor(), 300ms);
  later.async_wait([&](boost::system::error_code) { std::ofstream(dir / "gift-7.mp4") << "clip"; });
  const auto got = answer(future);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, dir / "gift-7.mp4");
  EXPECT_EQ(waits.pending(), 0u);
}

TEST_F(ClipWaitTest, AClipThatNeverArrivesGivesNoneAtTheDeadline) {
  ClipWaits waits(runtime.executor(), ClipWaits::Timing{.poll = 10ms, .deadline = 120ms});
  std::promise<std::optional<fs::path>> done;
  auto future = done.get_future();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(waits.wait(dir.path(), "gift-8", [&](std::optional<fs::path> file) { done.set_value(std::move(file)); }));
  const auto got = answer(future);
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, std::nullopt);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 120ms);
}

TEST_F(ClipWaitTest, ACancelledWaitReportsNothing) {
  ClipWaits waits(runtime.executor());
  std::atomic<int> answers = 0;
  ASSERT_TRUE(waits.wait(dir.path(), "gift-9", [&](std::optional<fs::path>) { ++answers; }));
  EXPECT_EQ(waits.pending(), 1u);
  waits.cancel_all();
  EXPECT_EQ(waits.pending(), 0u);
  std::ofstream(dir / "gift-9.mp4") << "clip";
  EXPECT_EQ(waits.wait(dir.path(), "gift-9", [&](std::optional<fs::path>) { ++answers; }),
            std::unexpected(std::string("the studio is stopping")));
  runtime.stop();  // every task has ended
  EXPECT_EQ(answers, 0);
}

// The wait's first look and its cancel both run later on the runtime; a clip
// that lands in between must not be reported.
TEST_F(ClipWaitTest, AClipLandingBetweenTheCancelAndItsTurnOnTheRuntimeIsNotReported) {
  // Both workers are held until the wait has been cancelled and the clip written.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::latch holding(2);
  for (int i = 0; i < 2; ++i)
    boost::asio::post(runtime.executor(), [&holding, released] {
      holding.count_down();
      released.wait();
    });
  holding.wait();

  ClipWaits waits(runtime.executor());
  std::atomic<int> answers = 0;
  ASSERT_TRUE(waits.wait(dir.path(), "gift-10", [&](std::optional<fs::path>) { ++answers; }));
  waits.cancel_all();
  std::ofstream(dir / "gift-10.mp4") << "clip";
  release.set_value();
  runtime.stop();  // every task has ended
  EXPECT_EQ(answers, 0);
}

}  // namespace
}  // namespace show_out
