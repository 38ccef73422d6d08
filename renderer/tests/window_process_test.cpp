// A real scenewright opening its stage window on the test's X display, with
// the machine's Vulkan device (software on the test machine).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "base/process.hpp"
#include "displays/displays.hpp"
#include "headless_lines.hpp"
#include "test_support/from_program.hpp"
#include "test_support/x_desktop.hpp"
#include "test_support/x_server.hpp"
#include "x11capture/enumerate.hpp"

namespace renderer {
namespace {

using Clock = std::chrono::steady_clock;
// Opening a device and the first frames under the sanitizers on a software
// device take seconds.
constexpr auto kPatience = std::chrono::seconds(90);

// Reads one reply line at a time from the child.
class Replies {
 public:
  explicit Replies(int fd) : borrowed_fd_(fd) {}
  std::optional<std::string> next(Clock::duration within = kPatience) {
    const auto deadline = Clock::now() + within;
    for (;;) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      pollfd ready{borrowed_fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[4096];
      const ssize_t got = ::read(borrowed_fd_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  int borrowed_fd_;
  std::string buffer_;
};

std::optional<x11capture::WindowFacts> window_titled(const std::string& title) {
  for (const auto& window : x11capture::windows())
    if (window.title == title && window.viewable) return window;
  return std::nullopt;
}

bool eventually(const std::function<bool()>& condition, Clock::duration within = kPatience) {
  const auto deadline = Clock::now() + within;
  for (; Clock::now() < deadline; ::usleep(20'000))
    if (condition()) return true;
  return false;
}

bool stage_window_sized(std::int32_t width, std::int32_t height) {
  return eventually([&] {
    const auto stage = window_titled("Zarnell Stage");
    return stage && stage->width == width && stage->height == height;
  });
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
    auto spawned =
        base::spawn(test_support::from_program(SCENEWRIGHT), args, {in, base::Stdio::Pipe, base::Stdio::Inherit});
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
  ASSERT_TRUE(test_support::ask_to_close(window->id));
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
  // The bound leaves room for the sanitizers' leak check at exit on a loaded
  // machine; a stage that waited for more input would run into the patience.
  EXPECT_LT(Clock::now() - closed, std::chrono::seconds(30));
}

// An X display of the test's own with a window manager, which carries out
// borderless full screen; DISPLAY names it while the test runs.
class PrivateDesktop {
 public:
  static constexpr std::int32_t kWidth = 1600, kHeight = 900;

  // False when the window manager does not come up. The server picks its own
  // display number and does not reset between clients: a reset while the
  // window manager connects would leave it without a display.
  bool start() {
    window_manager_.emplace("openbox", std::vector<std::string>{"--sm-disable"},
                            base::SpawnOptions{base::Stdio::Null, base::Stdio::Null, base::Stdio::Null});
    return eventually(test_support::window_manager_running);
  }

 private:
  test_support::XServer server_{kWidth, kHeight};
  std::optional<test_support::OwnedChild> window_manager_;
};

std::string settings_line(bool fullscreen) {
  std::string line = headless_settings_line();
  const std::string windowed = R"("fullscreen":false)";
  if (fullscreen) line.replace(line.find(windowed), windowed.size(), R"("fullscreen":true)");
  return line;
}

TEST_F(StageWindowRun, TheSettingsSwitchBetweenWindowedAndFullScreen) {
  PrivateDesktop desktop;
  ASSERT_TRUE(desktop.start()) << "no private X display with a window manager";
  auto replies = start();
  send_line(settings_line(false));
  ASSERT_EQ(replies.next(), R"({"ready":true})");
  EXPECT_TRUE(stage_window_sized(1280, 720));
  send_line(settings_line(true));
  EXPECT_TRUE(stage_window_sized(PrivateDesktop::kWidth, PrivateDesktop::kHeight));
  send_line(settings_line(false));
  EXPECT_TRUE(stage_window_sized(1280, 720));
  // The first settings opening in full screen cover the display at once.
  ::close(child_->take_stdin());
  ASSERT_EQ(wait_exit(kPatience), 0);
  auto again = start();
  send_line(settings_line(true));
  ASSERT_EQ(again.next(), R"({"ready":true})");
  EXPECT_TRUE(stage_window_sized(PrivateDesktop::kWidth, PrivateDesktop::kHeight));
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
}  // namespace renderer
