// The settings line, the renderer program's path, and the start and the
// follow-up of the monitor output against fake fetchers and a fake renderer.
#include "stage/output_start.hpp"

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "json/path.hpp"
#include "stage/files.hpp"
#include "stage_fixture.hpp"
#include "test_support/eventually.hpp"
#include "test_support/from_program.hpp"

namespace stage {
namespace {

using namespace std::chrono_literals;

using test_support::eventually;

// Checks the settings line, the renderer's path, and the start and follow-up of the output with
// replaceable fetchers. The shield and background fetchers count their calls, and the program
// fetcher names a fake renderer; tests swap background_ or fetchers_.program to change settings in
// mid-fetch or to fail. A start needs a run number from begin(), and a follow-up needs
// follow_begin() to have answered true before follow_loop runs. What reached the renderer is read
// back from the log that the logging variant writes.
class OutputStart : public StageTest {
 protected:
  void TearDown() override { stage_->output().stop(); }

  // The monitor section of a settings line.
  json::Value monitor_sent() { return *json::find(parse(output_line(*stage_)), {"settings"}); }
  std::string renderer_log() const { return base::read_file(path("renderer.log")).value_or(""); }
  // Gives an empty text while the log is missing or empty, so callers wait for the running state
  // first.
  std::string first_line_seen() const {
    std::istringstream lines(renderer_log());
    std::string first;
    std::getline(lines, first);
    return first;
  }
  std::uint64_t begin() { return stage_->output().begin().value(); }
  // The fake renderer in its "ready" mode, logging what it reads.
  void use_logging_renderer() {
    // The program fetcher can return only a path, so a small script supplies the mode argument and
    // the log path.
    const std::string script = path("renderer.sh").string();
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before it is made executable and started.
    std::ofstream(script) << "#!/bin/sh\nexec '" << test_support::from_program(FAKE_RENDERER) << "' ready '"
                          << path("renderer.log").string() << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    fetchers_.program = [script] { return std::optional<std::string>(script); };
  }

  std::shared_ptr<Stage> stage_ = open();
  int shields_ = 0;
  int backgrounds_ = 0;
  // Looked up through this at each call, so a test can replace it after fetchers_ has been built.
  std::function<std::expected<void, std::string>()> background_ = [] { return std::expected<void, std::string>{}; };
  OutputFetchers fetchers_{[this] { ++shields_; },
                           [this] {
                             // Counted before background_ runs, so a replacement sees 1 during the
                             // first fetch.
                             ++backgrounds_;
                             return background_();
                           },
                           [] { return std::optional<std::string>(test_support::from_program(FAKE_RENDERER)); }};
};

TEST_F(OutputStart, SettingsLineTable) {
  struct Case {
    const char* preview;
    bool windowed;
    std::optional<std::string> display;
    std::vector<std::string> path;
    json::Value sent;
  };
  // Windowed mode overrides a stored fullscreen, a shield name is sent only if it is usable and
  // its file exists, an "ai" background goes out as "loop", and an unchosen display is sent as
  // null.
  const Case cases[] = {
      {R"({"monitor":{"fullscreen":true}})", true, std::nullopt, {"fullscreen"}, json::Value(false)},
      {R"({"monitor":{"fullscreen":true}})", false, std::nullopt, {"fullscreen"}, json::Value(true)},
      {R"({"monitor":{"nickname":{"shield":"gone"}}})", false, std::nullopt, {"nickname", "shield"}, json::Value("")},
      {R"({"monitor":{"nickname":{"shield":"a.b"}}})", false, std::nullopt, {"nickname", "shield"}, json::Value("")},
      {R"({"monitor":{"nickname":{"shield":"kept"}}})", false, std::nullopt, {"nickname", "shield"},
       json::Value("kept")},
      {R"({"monitor":{"background":{"kind":"ai","id":"j1"}}})", false, std::nullopt, {"background", "kind"},
       json::Value("loop")},
      {R"({"monitor":{}})", false, "DP-1", {"display"}, json::Value("DP-1")},
      {R"({"monitor":{}})", false, std::nullopt, {"display"}, json::Value(nullptr)},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each row gets a folder of its own, case1, case2 and so on, so a display or shield file from
    // one row cannot affect the next.
    auto stage = Stage::open(dir.path() / ("case" + std::to_string(++n)));
    // monitor_sent() reads the member, so the row's stage has to be put there.
    stage_ = stage;
    stage->set_preview(parse(c.preview));
    stage->set_windowed(c.windowed);
    if (c.display) {
      ASSERT_TRUE(stage->set_display(*c.display));
    }
    if (std::string(c.preview).find("kept") != std::string::npos) {
      std::filesystem::create_directories(stage->output().assets_folder() / "shields");
      std::ofstream(stage->output().assets_folder() / "shields" / "kept.mp4") << "v";
    }
    const json::Value monitor = monitor_sent();
    // Walks down the row's keys by pointer into monitor. A missing last key ends as a null pointer
    // and fails the ASSERT, so the display row needs a real JSON null and not an absent key.
    const json::Value* sent = &monitor;
    for (const std::string& key : c.path) sent = sent->if_object()->find(key);
    ASSERT_TRUE(sent) << c.preview;
    EXPECT_EQ(*sent, c.sent) << c.preview;
  }
}

TEST_F(OutputStart, SidecarPath) {
  ::setenv("ZNQ_STAGE_BIN", "/no/such/renderer", 1);
  // The variable's value is returned as it stands, even though no such program exists.
  EXPECT_EQ(sidecar(), "/no/such/renderer");
  ::unsetenv("ZNQ_STAGE_BIN");
  const auto beside = sidecar();
  ASSERT_TRUE(beside);
  EXPECT_EQ(std::filesystem::path(*beside).filename(), "scenewright");
}

TEST_F(OutputStart, SettingsChangedDuringTheFetchAreFetchedBeforeTheLaunch) {
  background_ = [this]() -> std::expected<void, std::string> {
    // Changes the settings in the first fetch only. The first round is then out of date and a
    // second one fetches for the new line, which gives two calls of each fetcher.
    if (backgrounds_ == 1) stage_->set_preview(parse(R"({"monitor":{"mirror":true}})"));
    return {};
  };
  use_logging_renderer();
  start(*stage_, begin(), fetchers_);
  EXPECT_EQ(backgrounds_, 2);
  EXPECT_EQ(shields_, 2);
  ASSERT_TRUE(eventually([&] { return stage_->output().state().running; }));
  // The first line the renderer reads already holds the change, so the outdated line was not sent
  // ahead of it.
  EXPECT_EQ(first_line_seen(), output_line(*stage_));
  EXPECT_NE(first_line_seen().find(R"("mirror":true)"), std::string::npos);
}

TEST_F(OutputStart, FailuresLeaveTheOutputOffWithTheirMessage) {
  // The fetcher's own message becomes the output's message word for word; a missing program gives
  // the fixed kCouldNotStart instead.
  background_ = [] { return std::unexpected(std::string("Could not download the background. Try again.")); };
  start(*stage_, begin(), fetchers_);
  EXPECT_FALSE(stage_->output().active());
  EXPECT_EQ(stage_->output().state().message, "Could not download the background. Try again.");
  EXPECT_EQ(renderer_log(), "");

  background_ = [] { return std::expected<void, std::string>{}; };
  fetchers_.program = [] { return std::optional<std::string>(); };
  start(*stage_, begin(), fetchers_);
  EXPECT_FALSE(stage_->output().active());
  EXPECT_EQ(stage_->output().state().message, stage_output::kCouldNotStart);
}

class FollowUp : public OutputStart {
 protected:
  // A running fake renderer started with the current settings.
  void run_renderer() {
    use_logging_renderer();
    start(*stage_, begin(), fetchers_);
    ASSERT_TRUE(eventually([&] { return stage_->output().state().running; }));
    // The start has fetched as well, so the counts are cleared and the tests see only the
    // follow-up's calls.
    backgrounds_ = shields_ = 0;
  }
  void follow() {
    // Claims the follow-up task. The loop then runs on the test's own thread, so its rounds are
    // over when follow() returns.
    ASSERT_TRUE(stage_->output().follow_begin());
    follow_loop(*stage_, fetchers_);
  }
};

TEST_F(FollowUp, AnnouncementsDuringARoundFoldIntoOneMore) {
  run_renderer();
  stage_->set_preview(parse(R"({"monitor":{"mirror":true}})"));
  background_ = [this]() -> std::expected<void, std::string> {
    // Announcements made while the task runs are answered false and remembered. Three of them in
    // round one lead to one further round, so the counts end at 2 and not 4. The test on
    // backgrounds_ keeps round two from asking for yet another.
    for (int i = 0; i < 3 && backgrounds_ == 1; ++i) EXPECT_FALSE(stage_->output().follow_begin());
    if (backgrounds_ == 1) stage_->set_preview(parse(R"({"monitor":{"mirror":false}})"));
    return {};
  };
  follow();
  EXPECT_EQ(shields_, 2);
  EXPECT_EQ(backgrounds_, 2);
  EXPECT_TRUE(stage_->output().follow_begin());  // the task ended
}

TEST_F(FollowUp, AFailedLineIsNotTriedAgainUntilTheSettingsChange) {
  run_renderer();
  stage_->set_preview(parse(R"({"monitor":{"mirror":true}})"));
  background_ = [] { return std::unexpected(std::string("no background")); };
  follow();
  EXPECT_EQ(backgrounds_, 1);
  EXPECT_EQ(stage_->output().state().message, "no background");
  // The settings line is the one that just failed, so the background is not fetched again and the
  // count stays at 1.
  follow();
  EXPECT_EQ(backgrounds_, 1);
  background_ = [] { return std::expected<void, std::string>{}; };
  // A different line lifts the block: the count goes to 2 and the renderer receives the new
  // setting.
  stage_->set_preview(parse(R"({"monitor":{"mirror":false}})"));
  follow();
  EXPECT_EQ(backgrounds_, 2);
  EXPECT_TRUE(eventually([&] { return renderer_log().find(R"("mirror":false)") != std::string::npos; }));
}

TEST_F(FollowUp, WithTheOutputOffOneRoundSendsNothing) {
  follow();
  // With no run active the round still fetches shields once, but stops before the background and
  // the renderer.
  EXPECT_EQ(shields_, 1);
  EXPECT_EQ(backgrounds_, 0);
  EXPECT_EQ(renderer_log(), "");
}

}  // namespace
}  // namespace stage
