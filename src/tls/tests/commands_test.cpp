// The set-up commands on a headless studio: starting once, resuming from the
// resume file, handing over actions, a flow that panics, and the exit.
#include <gtest/gtest.h>

#include <chrono>

#include "base/panic.hpp"
#include "studio_app.hpp"

namespace tls {
namespace {
using flow::Answer;
using flow::Phase;
using namespace std::chrono_literals;

constexpr unsigned __int128 kSavedStart = 1'650'000'000'123;

class SetupCommands : public testing::StudioApp {
 protected:
  Phase start(CameraCheck camera = {}) { return setup_start(*app_, std::move(camera), nothing_installed()); }
};

TEST_F(SetupCommands, ASecondStartAnswersTheRunningFlowsPhaseAndStartsNothing) {
  EXPECT_EQ(start(), Phase::Detect);
  ASSERT_TRUE(reaches(Phase::Missing));
  const auto first = setup_->flow_thread.lock()->thread.get_id();
  EXPECT_EQ(start(), Phase::Missing);
  EXPECT_EQ(setup_->flow_thread.lock()->thread.get_id(), first);
  ASSERT_TRUE(test_support::eventually([&] { return saved() && saved()->phase == Phase::Missing; }));
  EXPECT_EQ(saved()->pick, std::nullopt);
}

TEST_F(SetupCommands, AResumedSetUpBeginsWhereItStoodAndKeepsItsStart) {
  save(Phase::Old, kSavedStart);
  ASSERT_TRUE(read_resume(*app_));
  EXPECT_EQ(start(), Phase::Old);
  EXPECT_EQ(*setup_->started.lock(), kSavedStart);
  EXPECT_EQ(*setup_->pick.lock(), "camera");
  // The flow announces the phase it resumes in, with the saved start.
  ASSERT_TRUE(test_support::eventually([&] { return saved() && saved()->version.empty(); }));
  EXPECT_EQ(saved(), (Resume{Phase::Old, "", std::nullopt, kSavedStart, "camera"}));
}

TEST_F(SetupCommands, AnInterruptedEditOrFixCheckBeginsAgainAtDetect) {
  for (const Phase interrupted : {Phase::Apply, Phase::Fix}) {
    save(interrupted, kSavedStart);
    EXPECT_EQ(start(), Phase::Detect);
    EXPECT_EQ(*setup_->started.lock(), kSavedStart);
    stop_setup(*app_);
    ASSERT_TRUE(ended());
  }
}

TEST_F(SetupCommands, AFinishedSetUpIsNotResumed) {
  save(Phase::Done, kSavedStart);
  EXPECT_EQ(read_resume(*app_), std::nullopt);
  EXPECT_EQ(start(), Phase::Detect);
  EXPECT_GT(*setup_->started.lock(), kSavedStart) << "a fresh start";
  EXPECT_EQ(*setup_->pick.lock(), std::nullopt);
}

TEST_F(SetupCommands, UnreadableResumeFilesAreIgnored) {
  std::filesystem::create_directories(resume_file().parent_path());
  for (const char* text : {"", "{", R"({"phase":"old","version":"1"})", R"({"phase":"later","version":"","startedMs":1})"}) {
    std::ofstream(resume_file()) << text;
    EXPECT_EQ(read_resume(*app_), std::nullopt) << text;
  }
  std::ofstream(resume_file()) << R"({"phase":"old","version":"1","startedMs":5,"extra":[1]})";
  EXPECT_EQ(read_resume(*app_), (Resume{Phase::Old, "1", std::nullopt, 5, std::nullopt}));
}

TEST_F(SetupCommands, ActionsReachOnlyARunningFlow) {
  EXPECT_FALSE(setup_action(*app_, Answer::Yes));
  save(Phase::Confirm, kSavedStart);
  EXPECT_EQ(start(), Phase::Confirm);
  EXPECT_TRUE(setup_action(*app_, Answer::Yes));
  ASSERT_TRUE(ended());
  EXPECT_EQ(phase(), Phase::Done);
  EXPECT_FALSE(std::filesystem::exists(resume_file())) << "a finished set-up leaves no resume file";
  EXPECT_FALSE(setup_action(*app_, Answer::Retry));
}

TEST_F(SetupCommands, AFlowThatPanicsClearsTheSenderAndKeepsTheResumeFile) {
  save(Phase::Check, kSavedStart);
  EXPECT_EQ(start([]() -> flow::Seen { base::panic("camera check broke"); }), Phase::Check);
  ASSERT_TRUE(ended());
  EXPECT_EQ(saved()->phase, Phase::Check);
  EXPECT_FALSE(setup_action(*app_, Answer::Retry));
  // The next start resumes there.
  EXPECT_EQ(start([] { return flow::Seen{}; }), Phase::Check);
}

TEST_F(SetupCommands, TheExitStopsAWaitingFlowPromptlyAndKeepsItsPhase) {
  save(Phase::Failed, kSavedStart);
  EXPECT_EQ(start(), Phase::Failed);
  ASSERT_TRUE(test_support::eventually([&] { return saved() && saved()->phase == Phase::Failed && running(); }));
  const auto asked = std::chrono::steady_clock::now();
  stop_setup(*app_);
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s) << "the flow waits for actions in 60 s turns";
  EXPECT_FALSE(running());
  EXPECT_EQ(saved()->phase, Phase::Failed);
}

}  // namespace
}  // namespace tls
