// The set-up state: handing actions to a running flow, and the step reports
// that the state records and the front end hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/app.hpp"
#include "tls/progress.hpp"
#include "tls/setup.hpp"

namespace tls {
namespace {

using flow::Answer;
using flow::Status;
using flow::Step;

TEST(SetupSend, ReachesOnlyARunningFlow) {
  tls::Setup setup;
  EXPECT_FALSE(setup.send(Answer::Yes));

  auto [sender, receiver] = action_channel();
  *setup.sender.lock() = sender;
  EXPECT_TRUE(setup.send(Answer::Next));
  EXPECT_TRUE(setup.send(flow::Fixed{true, false}));
  EXPECT_EQ(receiver.channel().try_recv(), flow::Action(Answer::Next));
  EXPECT_EQ(receiver.channel().try_recv(), flow::Action(flow::Fixed{true, false}));

  // The flow's host has gone while the sender is still set.
  { const ActionReceiver dropped = std::move(receiver); }
  EXPECT_FALSE(setup.send(Answer::Leave));

  *setup.sender.lock() = std::nullopt;
  EXPECT_FALSE(setup.send(Answer::Leave));
}

// Calls `progress` twice once the application runs, and gives what a
// back-end listener heard on "tls-progress".
std::vector<std::string> heard_progress(shell::Builder& builder) {
  shell::Config config;
  config.identifier = "zz-tls-progress-test";
  std::vector<std::string> heard;
  auto built = builder.build_headless(config);
  EXPECT_TRUE(built) << built.error();
  if (!built) return heard;
  shell::App& app = **built;
  app.listen("tls-progress", [&](std::string_view payload) { heard.emplace_back(payload); });
  app.run([](shell::App& running, const shell::RunEvent& event) {
    if (!std::holds_alternative<shell::run_event::Ready>(event)) return;
    progress(running, Step::Detect, Status::Active, "Looking for \"LIVE\"");
    progress(running, Step::Detect, Status::Done, "");
    running.exit(0);
  });
  return heard;
}

TEST(Progress, IsRecordedWhenTheSetUpStateIsRegisteredAndAlwaysTold) {
  const std::vector<std::string> expected{R"({"step":"detect","status":"active","detail":"Looking for \"LIVE\""})",
                                          R"({"step":"detect","status":"done","detail":""})"};
  shell::Builder bare;
  EXPECT_EQ(heard_progress(bare), expected);

  auto setup = std::make_shared<tls::Setup>();
  *setup->steps.lock() = {{Step::Backup, Status::Failed}};
  shell::Builder builder;
  builder.manage(setup);
  EXPECT_EQ(heard_progress(builder), expected);
  EXPECT_EQ(setup->log(), (StepLog{{Step::Backup, Status::Failed},
                                   {Step::Detect, Status::Active},
                                   {Step::Detect, Status::Done}}));
}

}  // namespace
}  // namespace tls
