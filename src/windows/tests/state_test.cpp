// The window state on a headless application: loading the layout, the
// delayed save and the answers before start. Real windows are exercised by
// the studio's own tests.
#include <gtest/gtest.h>

#include <latch>
#include <stdlib.h>
#include <unistd.h>

#include "base/files.hpp"
#include "windows/windows.hpp"

namespace windows {
namespace {

using namespace std::chrono_literals;

// A file path of this test run, with nothing there yet.
std::filesystem::path fresh_path(const std::string& name) {
  auto path = std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(path);
  return path;
}

class HeadlessWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    data_home_ = fresh_path("windows-state");
    std::filesystem::create_directories(data_home_);
    ::setenv("XDG_DATA_HOME", data_home_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(data_home_); }

  std::unique_ptr<shell::App> make_app() {
    shell::Config config;
    config.identifier = "zz-windows-test";
    config.product_name = "Studio";
    auto app = shell::Builder().build_headless(config);
    EXPECT_TRUE(app) << app.error();
    return app ? std::move(*app) : nullptr;
  }
  std::filesystem::path layout_path() const { return data_home_ / "zz-windows-test" / "windows.json"; }

  std::filesystem::path data_home_;
};

TEST_F(HeadlessWindows, AnswersAFailureBeforeStart) {
  auto app = make_app();
  ASSERT_TRUE(app);
  EXPECT_EQ(popout_list(*app).error(), "the window layout is not loaded yet");
  EXPECT_EQ(open(*app, "library").error(), "the window layout is not loaded yet");
  EXPECT_EQ(open(*app, "Library").error(), "unknown section");
  monitor_wanted(*app, true);  // ignored
  EXPECT_FALSE(std::filesystem::exists(layout_path()));
}

TEST_F(HeadlessWindows, UnreadableLayoutIsMovedAsideAndStartsEmpty) {
  std::filesystem::create_directories(layout_path().parent_path());
  const std::string bad = R"({"windows": {"main": {"y": 0, "width": 10, "height": 10}}, "popped": ["deck"]})";
  ASSERT_TRUE(base::write_file_atomic(layout_path(), bad));
  auto app = make_app();
  ASSERT_TRUE(app);
  start(*app);
  EXPECT_TRUE(popout_list(*app)->empty());
  EXPECT_FALSE(std::filesystem::exists(layout_path()));
  std::vector<std::filesystem::path> aside;
  for (const auto& entry : std::filesystem::directory_iterator(layout_path().parent_path()))
    if (entry.path().filename().string().starts_with("windows.json.bad-")) aside.push_back(entry.path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(base::read_file(aside[0]), bad);
  EXPECT_EQ(open(*app, "Library").error(), "unknown section");
  monitor_wanted(*app, true);
  EXPECT_TRUE(Layout::parse(*base::read_file(layout_path()))->monitor);
}

TEST_F(HeadlessWindows, PoppedSectionsThatCannotReopenStayListed) {
  std::filesystem::create_directories(layout_path().parent_path());
  ASSERT_TRUE(base::write_file_atomic(layout_path(), R"({"popped": ["deck", "deck", "bogus", "chat", "deck"]})"));
  auto app = make_app();
  ASSERT_TRUE(app);
  start(*app);  // no windows headless: each reopening fails and is logged
  EXPECT_EQ(*popout_list(*app), (std::vector<std::string>{"deck", "chat", "deck"}));
}

TEST(QuittingMark, KeepsPopOutsListedAndTheMonitorFlagAsTheyWere) {
  const auto path = fresh_path("windows-quit");
  Windows state;
  state.inner.path = path;
  state.inner.layout.popped = {"chat", "deck", "chat"};
  record_monitor(state, true);
  EXPECT_TRUE(Layout::parse(*base::read_file(path))->monitor);

  // Closed by hand while the main window is open: gone from the list and the file.
  EXPECT_TRUE(forget_popout(state, "chat"));
  EXPECT_EQ(Layout::parse(*base::read_file(path))->popped, (std::vector<std::string>{"deck"}));

  // Closed with the main window: kept, and stopping the stage output does not count.
  state.inner.quitting = true;
  EXPECT_FALSE(forget_popout(state, "deck"));
  record_monitor(state, false);
  const auto saved = Layout::parse(*base::read_file(path));
  EXPECT_EQ(saved->popped, (std::vector<std::string>{"deck"}));
  EXPECT_TRUE(saved->monitor);
  EXPECT_TRUE(state.inner.layout.monitor);
  std::filesystem::remove(path);
}

TEST(DelayedSave, ABurstOfMovesGivesOneWrite) {
  const auto path = fresh_path("windows-save");
  Windows state;
  state.inner.path = path;
  std::latch release(1);
  std::atomic<int> delays{0};
  state.delay = [&](std::stop_token) {
    ++delays;
    release.wait();
    return true;
  };
  for (int x = 0; x < 5; ++x) {
    {
      std::lock_guard lock(state.mutex);
      state.inner.layout.windows["main"] = {x, 0, 800, 600};
    }
    schedule_save(state);
  }
  EXPECT_FALSE(std::filesystem::exists(path));  // the clock is held
  release.count_down();
  for (const auto deadline = std::chrono::steady_clock::now() + 10s;
       !std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline;)
    std::this_thread::sleep_for(5ms);
  state.saver.join();
  EXPECT_EQ(delays.load(), 1);
  const auto saved = Layout::parse(base::read_file(path).value_or(""));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->windows.at("main").x, 4);  // the last place of the burst
  EXPECT_FALSE(state.inner.save_pending);
  std::filesystem::remove(path);
}

TEST(DelayedSave, StoppedBeforeTheDelayEndsWritesNothing) {
  const auto path = fresh_path("windows-stop");
  {
    Windows state;
    state.inner.path = path;
    schedule_save(state);
  }  // destroying the state stops the real delay and joins the pending save
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace windows
