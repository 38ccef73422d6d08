/*
 * Runs Output against a real child process, the fake renderer, whose mode decides how it replies
 * or ends. The child appends each line it reads to a log file, and the tests compare that log and
 * the reported state with what they expect. Replies and exits arrive on other threads, so checks
 * that depend on them wait with eventually, while launch and stop have done their work when they
 * return.
 */
#include "stage_output/output.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "base/files.hpp"
#include "test_support/eventually.hpp"
#include "test_support/from_program.hpp"
#include "test_support/log_lines.hpp"

namespace stage_output {
namespace {
namespace fs = std::filesystem;
using test_support::eventually;
using namespace std::chrono_literals;

constexpr const char* kSettings = R"({"settings":{"display":null},"assetsDir":"/tmp"})";

class Supervisor : public ::testing::Test {
 protected:
  void SetUp() override {
    log_ = fs::temp_directory_path() / ("renderer-log-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The renderer appends, so an old log would add its lines to the new ones.
    fs::remove(log_);
    output_.on_change([this] { ++changes_; });
  }
  void TearDown() override { fs::remove(log_); }

  Launch fake(const std::string& mode) {
    return Launch{test_support::from_program(FAKE_RENDERER), {mode, log_.string()}};
  }

  std::vector<std::string> lines_seen() {
    std::vector<std::string> lines;
    // A log not yet created reads as no lines, which lets eventually keep polling.
    std::istringstream text(base::read_file(log_).value_or(""));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  void start(const std::string& mode) {
    const auto cycle = output_.begin();
    // A failed assertion here leaves only start, not the test that called it.
    ASSERT_TRUE(cycle);
    output_.launch(*cycle, fake(mode), kSettings);
  }

  fs::path log_;
  std::atomic<int> changes_{0};
  // Declared last so that it is destroyed first: its callback uses changes_ until its threads are
  // joined.
  Output output_{"/tmp/stage-assets"};
};

// The refused begin takes no number. stop moves the cycle to 2, so the next begin returns 3.
TEST_F(Supervisor, CyclesCountAcrossStops) {
  EXPECT_EQ(output_.begin(), 1u);
  EXPECT_EQ(output_.begin(), std::nullopt);
  output_.stop();
  EXPECT_EQ(output_.begin(), 3u);
}

TEST_F(Supervisor, RemembersBattleAndNowPlayingForTheNextRenderer) {
  // Nothing is attached, so this text is dropped, while the two lines after it are kept for the
  // launch.
  output_.settings("ignored");
  output_.battle(R"({"battle":1})");
  output_.now_playing(R"({"nowPlaying":null})");
  start("ready");
  ASSERT_TRUE(eventually([&] { return output_.state().running; }));
  EXPECT_FALSE(output_.state().starting);
  // The renderer reports ready after its first line, so the other two may still be on their way.
  ASSERT_TRUE(eventually([&] { return lines_seen().size() == 3; }));
  EXPECT_EQ(lines_seen(), (std::vector<std::string>{kSettings, R"({"battle":1})", R"({"nowPlaying":null})"}));
}

TEST_F(Supervisor, SendsEachSettingsTextOnce) {
  start("ready");
  EXPECT_FALSE(output_.needs(kSettings));
  EXPECT_TRUE(output_.needs("other"));
  output_.settings("other");
  output_.settings("other");
  EXPECT_FALSE(output_.needs("other"));
  output_.stop();
  EXPECT_FALSE(output_.needs("third")) << "nothing attached";
  // stop has waited for the renderer to leave, so the log is complete without polling.
  EXPECT_EQ(lines_seen(), (std::vector<std::string>{kSettings, "other", R"({"quit":true})", "left on quit"}));
}

TEST_F(Supervisor, PacesBattleLinesKeepingTheNewest) {
  start("ready");
  for (int i = 1; i <= 10; ++i) output_.battle("battle " + std::to_string(i));
  ASSERT_TRUE(eventually([&] { return lines_seen().size() == 3; }));
  // Longer than the 100 ms pace, so a further battle line would have shown up by now.
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(lines_seen(), (std::vector<std::string>{kSettings, "battle 1", "battle 10"}));
}

TEST_F(Supervisor, ProgressPercentages) {
  output_.progress(5, 10);
  EXPECT_EQ(output_.state().download, std::nullopt) << "not active";
  ASSERT_TRUE(output_.begin());
  struct Case {
    std::uint64_t done, total;
    std::optional<std::uint8_t> shown;
  };
  // The value is cleared when done reaches total, and 0 of 0 must not divide. 1 of 3 is cut down
  // to 33.
  for (const Case c : {Case{5, 10, 50}, Case{10, 10, std::nullopt}, Case{0, 0, std::nullopt}, Case{1, 3, 33}}) {
    output_.progress(c.done, c.total);
    EXPECT_EQ(output_.state().download, c.shown) << c.done << "/" << c.total;
  }
}

TEST_F(Supervisor, FailOnlyClosesTheCurrentCycle) {
  const auto cycle = output_.begin();
  output_.stop();
  // stop has moved the cycle to 2, so a failure for cycle 1 changes nothing.
  output_.fail(*cycle, "late");
  EXPECT_EQ(output_.state().message, "");
  const auto next = output_.begin();
  output_.fail(*next, "Download failed:\nno space");
  EXPECT_EQ(output_.state().message, "Download failed:no space");
  EXPECT_FALSE(output_.active());
}

TEST_F(Supervisor, RestartsOnceThenGivesUp) {
  start("crash");
  // The first renderer crashes on its settings line; the restart crashes too.
  ASSERT_TRUE(eventually([&] { return !output_.active(); }));
  EXPECT_EQ(output_.state(), (OutputState{false, false, std::nullopt, std::string(kStopped)}));
  // Each renderer logs the settings line once, so two lines mean exactly one restart.
  EXPECT_EQ(lines_seen(), (std::vector<std::string>{kSettings, kSettings}));
}

TEST_F(Supervisor, GivingUpAfterReadyLeavesTheOutputIdle) {
  start("ready-crash");
  // Both renderers report ready, then end; the give-up clears running too.
  ASSERT_TRUE(eventually([&] { return !output_.active(); }));
  EXPECT_EQ(output_.state(), (OutputState{false, false, std::nullopt, std::string(kStopped)}));
  EXPECT_EQ(lines_seen(), (std::vector<std::string>{kSettings, kSettings}));
}

TEST_F(Supervisor, ClosedByTheUserIsNotRestarted) {
  start("closed");
  ASSERT_TRUE(eventually([&] { return !output_.active(); }));
  // The empty message sets this apart from a crash, which leaves kStopped.
  EXPECT_EQ(output_.state(), OutputState{});
  EXPECT_EQ(lines_seen().size(), 1u);
}

TEST_F(Supervisor, ErrorRepliesAreShownWithoutControlCharacters) {
  start("error");
  ASSERT_TRUE(eventually([&] { return !output_.state().message.empty(); }));
  EXPECT_EQ(output_.state().message, "line onelinetwo");
  EXPECT_TRUE(output_.state().starting) << "errors do not change starting";
}

TEST_F(Supervisor, TheRenderersStandardErrorReachesTheLog) {
  test_support::LogLines log;
  start("logs");
  std::string seen;
  // Text may arrive in pieces, so each take is added to seen. The stamped line was written first,
  // so it must be there once the second is found.
  ASSERT_TRUE(eventually([&] { return (seen += log.take()).find("scenewright: no scene yet\n") != std::string::npos; }))
      << seen;
  EXPECT_NE(seen.find("scenewright: ready for the stage\n"), std::string::npos) << seen;
  output_.stop();
}

TEST_F(Supervisor, MissingProgramCannotStart) {
  const auto cycle = output_.begin();
  output_.launch(*cycle, Launch{"/nonexistent/scenewright", {}}, kSettings);
  // launch records a failed start before it returns, so there is nothing to wait for.
  EXPECT_EQ(output_.state(), (OutputState{false, false, std::nullopt, std::string(kCouldNotStart)}));
  EXPECT_FALSE(output_.active());
}

TEST_F(Supervisor, StopGivesARendererThatIgnoresQuitOneSecond) {
  start("ignore-quit");
  // Waits until the renderer is reading, so that the time measured is the grace period and not its
  // start.
  ASSERT_TRUE(eventually([&] { return lines_seen().size() == 1; }));
  const auto begun = std::chrono::steady_clock::now();
  output_.stop();
  const auto took = std::chrono::steady_clock::now() - begun;
  EXPECT_GE(took, 950ms);
  EXPECT_LT(took, 3s);
  EXPECT_EQ(output_.state(), OutputState{});
}

TEST_F(Supervisor, StopLetsARendererLeaveOnTheQuitLine) {
  start("ready");
  ASSERT_TRUE(eventually([&] { return output_.state().running; }));
  output_.stop();
  const auto lines = lines_seen();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], R"({"quit":true})");
  EXPECT_EQ(lines.back(), "left on quit") << "it was not killed first";
}

TEST(OutputState, JsonForm) {
  // A missing download is written as null rather than left out.
  EXPECT_EQ((OutputState{true, false, std::nullopt, "x"}).to_json(),
            R"({"running":true,"starting":false,"download":null,"message":"x"})");
  EXPECT_EQ((OutputState{false, true, 42, ""}).to_json(),
            R"({"running":false,"starting":true,"download":42,"message":""})");
}

}  // namespace
}  // namespace stage_output
