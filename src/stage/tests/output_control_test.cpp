// The monitor output's commands on a headless studio: actions, display names,
// trial patch shapes and the display migration.
#include "stage/output_control.hpp"

#include <cstdlib>

#include "shell/app.hpp"
#include "json/path.hpp"
#include "stage/files.hpp"
#include "stage_fixture.hpp"
#include "test_support/eventually.hpp"

namespace stage {
namespace {

// Drives the output's start, stop, display and preview commands against a stage opened by the
// fixture and a studio built headless. SetUp builds the app and hands it the stage, which the
// member initialiser has already opened. Each test then calls a command and reads the outcome from
// its answer, from the stage's state or from the display file on disk. TearDown stops the output,
// so a run begun by a test ends with it.
class OutputControl : public StageTest {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    shell::Config config;
    config.identifier = "zz-stage-test";
    config.product_name = "Studio";
    auto built = shell::Builder().build_headless(config);
    // A failed ASSERT leaves SetUp at once and gtest skips the test body, so a failed build is not
    // dereferenced below.
    ASSERT_TRUE(built) << built.error();
    app_ = std::move(*built);
    app_->manage(stage_);
  }
  void TearDown() override { stage_->output().stop(); }

  // Declared before app_, so the stage is opened first and app_ is destroyed before this pointer.
  std::shared_ptr<Stage> stage_ = open();
  std::unique_ptr<shell::App> app_;
};

TEST_F(OutputControl, OnlyStartAndStopAreActions) {
  // Actions are matched exactly: a capital letter, an empty text or a trailing space is enough for
  // a refusal.
  for (const char* action : {"Start", "", "stop "}) {
    const auto answer = stage_output(*app_, *stage_, action);
    ASSERT_FALSE(answer) << action;
    EXPECT_EQ(answer.error().message, kUnknownAction);
  }
  EXPECT_FALSE(stage_->monitor());
}

TEST_F(OutputControl, StartTwiceStartsOneRun) {
  ::setenv("ZNQ_STAGE_BIN", "/no/such/renderer", 1);
  // The command answers success although the program does not exist; the failure arrives later,
  // through the output's state.
  ASSERT_TRUE(stage_output(*app_, *stage_, "start"));
  EXPECT_TRUE(stage_->monitor());
  ASSERT_TRUE(stage_output(*app_, *stage_, "start"));
  // The one run fails on its missing program.
  EXPECT_TRUE(test_support::eventually([&] { return !stage_->output().active(); }));
  EXPECT_EQ(stage_->output().state().message, stage_output::kCouldNotStart);
  // begin() hands out run numbers and takes one itself. The first "start" had number 1; had the
  // second opened a run too, this would be 3.
  EXPECT_EQ(stage_->output().begin(), 2u);  // the second "start" opened no run
  ::unsetenv("ZNQ_STAGE_BIN");
  const auto stopped = stage_output(*app_, *stage_, "stop");
  ASSERT_TRUE(stopped);
  EXPECT_FALSE(stopped->output.running);
  EXPECT_EQ(stopped->output.message, "");
}

TEST_F(OutputControl, DisplayNames) {
  // The length limit lies between 128 and 129 characters. Control characters are refused too: a
  // tab, 0x7F and U+0085, written as the bytes C2 85. That literal is split so that the hex escape
  // does not swallow the "1".
  const std::pair<std::string, bool> cases[] = {
      {"", false},          {std::string(129, 'd'), false}, {"DP\t1", false},
      {"DP\xC2\x85" "1", false}, {"DP\x7F", false},         {std::string(128, 'd'), true},
      {"HDMI-1#2", true},
  };
  for (const auto& [name, ok] : cases) {
    const auto answer = stage_display(*app_, *stage_, name);
    EXPECT_EQ(answer.has_value(), ok) << name;
    if (!answer) {
      EXPECT_EQ(answer.error().message, kBadDisplay);
    }
  }
  // Switched on first, so that the false checked below shows that choosing a display ends windowed
  // mode.
  stage_->set_windowed(true);
  const auto answer = stage_display(*app_, *stage_, "DP-2");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->display, "DP-2");
  EXPECT_FALSE(answer->windowed);
  EXPECT_EQ(base::read_file(path("stage-display-id.txt")), "DP-2");
}

TEST_F(OutputControl, PreviewShapes) {
  // A layout with 65 elements, refused for its content although "layout" alone is an accepted
  // shape.
  std::string big_layout = R"({"monitor":{"layout":{"w":1080,"h":1920,"elements":[)";
  for (int i = 0; i < 65; ++i) big_layout += std::string(i ? "," : "") + R"({"type":"text"})";
  big_layout += "]}}}";
  const std::pair<std::string, bool> cases[] = {
      {R"({"monitor":{"nickname":{"text":"x"}}})", false},
      {R"({"camera":{"enabled":true}})", false},
      {"{}", false},
      {R"({"monitor":{"layout":{},"mirror":true}})", false},
      {R"({"monitor":{"nickname":{"size":1.2,"text":"x"}}})", false},
      {R"({"camera":{"nickname":{"size":1.2}}})", false},
      {R"({"stage":{"layout":{}}})", false},
      {"[]", false},
      {big_layout, false},
  };
  for (const auto& [patch, ok] : cases) {
    const auto answer = stage_preview(*app_, *stage_, parse(patch));
    EXPECT_EQ(answer.has_value(), ok) << patch;
    if (!answer) {
      EXPECT_EQ(answer.error().message, kNotValid);
    }
  }
  // The accepted shapes go straight to the shape check. A "size" of its own passes under
  // "monitor", while the table above has it refused under "camera".
  EXPECT_TRUE(preview_shape_ok(parse(R"({"monitor":{"layout":{}},"camera":{"layout":{}}})")));
  EXPECT_TRUE(preview_shape_ok(parse(R"({"monitor":{"nickname":{"size":2}}})")));

  const json::Value before = stage_->shown();
  ASSERT_TRUE(stage_preview(*app_, *stage_, parse(R"({"monitor":{"nickname":{"size":1.5}}})")));
  EXPECT_NE(stage_->shown(), before);
  // A JSON null drops the trial patch, so what is shown returns to the stored settings.
  ASSERT_TRUE(stage_preview(*app_, *stage_, json::Value(nullptr)));
  EXPECT_EQ(stage_->shown(), before);
}

TEST_F(OutputControl, MigrationNeedsALegacyDisplay) {
  const stage_overlay::display::Connected displays[] = {{"HDMI-1", true}, {"HDMI-1#2", false}};
  ASSERT_TRUE(stage_->set_display("HDMI-1"));
  EXPECT_FALSE(stage_->display_legacy());
  EXPECT_FALSE(stage_->migrate_display(displays));
  EXPECT_EQ(base::read_file(path("stage-display-id.txt")), "HDMI-1");
  // With the newer file gone, the stage opened next finds only the legacy name. That name, HDMI-1,
  // then migrates to HDMI-1#2, the entry whose flag is false.
  std::filesystem::remove(path("stage-display-id.txt"));

  write("stage-display.txt", "HDMI-1");
  const auto legacy = open();
  ASSERT_TRUE(legacy->display_legacy());
  EXPECT_TRUE(legacy->migrate_display(displays));
  EXPECT_FALSE(legacy->display_legacy());
  EXPECT_EQ(base::read_file(path("stage-display-id.txt")), "HDMI-1#2");
  EXPECT_EQ(legacy->snapshot().display, "HDMI-1#2");
}

}  // namespace
}  // namespace stage
