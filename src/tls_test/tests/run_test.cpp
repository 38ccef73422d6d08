// Running a set-up test against a faked studio: what is pushed, how often
// the camera is checked, what is undone, and the two step reports.
#include "tls_test/run.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_services.hpp"
#include "json/write_record.hpp"
#include "test_support/temp_dir.hpp"

namespace tls_test {
namespace {
using tls::flow::Status;
using tls::flow::Step;
using testing::StepReport;

class RunTest : public ::testing::Test {
 protected:
  RunTest() {
    std::ofstream(dir_.path() / "clip.mp4") << "clip";
    studio_.folder = dir_.path();
  }
  TestResult run(TestKind kind) { return run_test(studio_.services(), kind); }

  test_support::TempDir dir_;
  testing::FakeStudio studio_;
};

TEST_F(RunTest, AGiftTestDuringARealBattleIsSkippedAndUndoesNothing) {
  studio_.stage_answer = false;
  EXPECT_EQ(run(TestKind::Gift), (TestResult{TestKind::Gift, false, false, std::nullopt, true}));
  EXPECT_EQ(studio_.calls, std::vector<std::string>{"show with gift"});
  EXPECT_EQ(studio_.reads, 0);
  EXPECT_EQ(studio_.steps, (std::vector<StepReport>{{Step::TestGift, Status::Active, "Showing it"},
                                                    {Step::TestGift, Status::Skipped, "A real battle is on"}}));
}

TEST_F(RunTest, PushesThatFailAnswerAtOnce) {
  struct Case {
    TestKind kind;
    std::function<void(testing::FakeStudio&)> arrange;
    Step step;
    std::string detail;
  };
  const std::vector<Case> cases{
      {TestKind::Battle, [](auto& s) { s.stage_answer = std::unexpected(std::string("too large")); },
       Step::TestBattle, "Could not show it"},
      {TestKind::Ai, [](auto& s) { s.folder = std::nullopt; }, Step::TestAi, "Make a clip first"},
      {TestKind::Ai, [](auto& s) { s.folder = s.folder.value() / "empty"; }, Step::TestAi, "Make a clip first"},
      {TestKind::Ai, [](auto& s) { s.play_works = false; }, Step::TestAi, "Could not play the clip"},
  };
  for (const auto& c : cases) {
    testing::FakeStudio studio;
    studio.folder = dir_.path();
    c.arrange(studio);
    EXPECT_EQ(run_test(studio.services(), c.kind), (TestResult{c.kind, false, false, std::nullopt, false})) << c.detail;
    EXPECT_EQ(studio.reads, 0) << c.detail;
    EXPECT_EQ(studio.steps, (std::vector<StepReport>{{c.step, Status::Active, "Showing it"},
                                                     {c.step, Status::Failed, c.detail}}));
  }
}

TEST_F(RunTest, SeenOnTheFirstCheckChecksOnceAndStopsTheClip) {
  studio_.samples = {{{std::nullopt, 1000}}, {{std::nullopt, 1030}}};
  EXPECT_EQ(run(TestKind::Ai), (TestResult{TestKind::Ai, true, true, std::nullopt, false}));
  EXPECT_EQ(studio_.reads, 2) << "one check";
  EXPECT_EQ(studio_.told, (std::vector<tls::flow::Seen>{{1, 30, std::nullopt}}));
  EXPECT_EQ(studio_.calls, (std::vector<std::string>{"play clip.mp4", "stop"}));
  EXPECT_EQ(studio_.steps, (std::vector<StepReport>{{Step::TestAi, Status::Active, "Showing it"},
                                                    {Step::TestAi, Status::Done, "Seen"}}));
}

TEST_F(RunTest, NeverSeenChecksThreeTimesAndEndsTheSampleBattle) {
  EXPECT_EQ(run(TestKind::Battle), (TestResult{TestKind::Battle, true, false, std::nullopt, false}));
  EXPECT_EQ(studio_.reads, 6) << "three checks";
  EXPECT_EQ(studio_.told.size(), 3U);
  EXPECT_EQ(studio_.calls, (std::vector<std::string>{"show without gift", "end without gift"}));
  EXPECT_EQ(studio_.steps, (std::vector<StepReport>{{Step::TestBattle, Status::Active, "Showing it"},
                                                    {Step::TestBattle, Status::Failed, "Not seen yet"}}));
}

TEST(TestResultJson, KeepsTheKeyOrderAndANullOnScreen) {
  EXPECT_EQ(json::write(TestResult{TestKind::Gift, true, false, std::nullopt, false}),
            R"({"kind":"gift","pushed":true,"consumer":false,"onScreen":null,"skipped":false})");
}

}  // namespace
}  // namespace tls_test
