// A real scenewright opening its stage window on the test's X display, with
// the machine's Vulkan device (software on the test machine).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/process.hpp"
#include "close_window.hpp"
#include "displays/displays.hpp"
#include "headless_lines.hpp"
#include "x11capture/enumerate.hpp"

namespace scenewright {
namespace {

using Clock = std::chrono::steady_clock;
// Opening a device and the first frames under the sanitizers on a software
// device take seconds.
constexpr auto kPatience = std::chrono::seconds(90);

// Reads one reply line at a time from the child, leaving out the device's start line.
class Replies {
 public:
  explicit Replies(int fd) : fd_(fd) {}
  std::optional<std::string> next(Clock::duration within = kPatience) {
    const auto deadline = Clock::now() + within;
    for (;;) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (line.starts_with("gpu: ")) continue;
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd ready{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t got = ::read(fd_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  int fd_;
  std::string buffer_;
};

std::optional<std::uint32_t> window_titled(const std::string& title) {
  for (const auto& window : x11capture::windows())
    if (window.title == title && window.viewable) return window.id;
  return std::nullopt;
}

class StageWindowRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    ::signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    if (child_ && !child_->try_wait()) {
      child_->kill();
      child_->wait();
    }
  }

  Replies start() {
    spawn({}, base::Stdio::Pipe);
    return Replies(child_->stdout_fd());
  }
  void spawn(const std::vector<std::string>& args, base::Stdio in) {
    auto spawned = base::spawn(SCENEWRIGHT, args, {in, base::Stdio::Pipe, base::Stdio::Inherit});
    ASSERT_TRUE(spawned) << spawned.error();
    child_.emplace(std::move(*spawned));
  }
  void send_line(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(child_->stdin_fd(), text.data(), text.size()), ssize_t(text.size()));
  }
  std::optional<int> wait_exit(Clock::duration within) {
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
      if (auto status = child_->try_wait()) return status;
      ::usleep(10'000);
    }
    return std::nullopt;
  }

  std::optional<base::Child> child_;
};

TEST_F(StageWindowRun, TheFirstSettingsOpenTheStageAndTheCloseButtonEndsIt) {
  auto replies = start();
  send_line(headless_settings_line());
  EXPECT_EQ(replies.next(), R"({"ready":true})");
  const auto window = window_titled("Zarnell Stage");
  ASSERT_TRUE(window) << "no window titled \"Zarnell Stage\"";
  ASSERT_TRUE(ask_to_close(*window));
  EXPECT_EQ(replies.next(), R"({"event":"closed_by_user"})");
  EXPECT_EQ(wait_exit(kPatience), 0);
}

TEST_F(StageWindowRun, TheEndOfTheInputEndsTheStageWithStatusZero) {
  auto replies = start();
  send_line(headless_settings_line());
  ASSERT_EQ(replies.next(), R"({"ready":true})");
  ::close(child_->take_stdin());
  const auto closed = Clock::now();
  EXPECT_EQ(wait_exit(kPatience), 0);
  // The loop ends at once; the input thread would end the process 0.7 s on.
  EXPECT_LT(Clock::now() - closed, std::chrono::seconds(5));
}

TEST_F(StageWindowRun, TheDisplayListShowsTheTestScreenWithTheStudiosId) {
  spawn({"--list-displays"}, base::Stdio::Null);
  Replies listing(child_->stdout_fd());
  const auto line = listing.next();
  ASSERT_TRUE(line);
  EXPECT_EQ(wait_exit(kPatience), 0);
  const auto studio = displays::list();
  ASSERT_EQ(studio.size(), 1u);
  const auto& screen = studio[0].output;
  EXPECT_EQ(*line, R"({"displays":[{"height":)" + std::to_string(screen.height) + R"(,"id":")" + studio[0].id +
                       R"(","name":")" + screen.name + R"(","primary":)" + (screen.primary ? "true" : "false") +
                       R"(,"scale":1.0,"width":)" + std::to_string(screen.width) + R"(,"x":0,"y":0}]})");
}

}  // namespace
}  // namespace scenewright
