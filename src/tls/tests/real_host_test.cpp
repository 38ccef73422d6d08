// The studio's set-up host: the resume file it keeps at every phase, and a
// whole set-up driven through the commands against a fake LIVE Zovuzo in a
// temporary program folder.
#include "tls/real_host.hpp"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <thread>

#include "base/process.hpp"
#include "fake_program.hpp"
#include "studio_app.hpp"
#include "test_support/test_data.hpp"
#include "tls/backups.hpp"

namespace tls {
namespace {
namespace fs = std::filesystem;
using flow::Answer;
using flow::Phase;

class HostPhase : public testing::StudioApp {
 protected:
  std::unique_ptr<RealHost> host(Locations locations) {
    auto [sender, receiver] = action_channel();
    return std::make_unique<RealHost>(*app_, std::move(receiver), CameraCheck{}, std::move(locations));
  }
};

TEST_F(HostPhase, RewritesTheResumeFileWholeAtEachPhaseAndDeletesItAtDone) {
  const Locations locations = nothing_installed();
  const fs::path settings = *locations.settings_path();
  fs::create_directories(settings.parent_path());
  std::ofstream(settings) << "{}";
  *setup_->started.lock() = 1'700'000'000'000;
  *setup_->pick.lock() = "ai";
  const auto real = host(locations);

  real->phase(Phase::Detect, "1.41.0", "");
  EXPECT_EQ(base::read_file(resume_file()),
            R"({"phase":"detect","version":"1.41.0","backup":null,"startedMs":1700000000000,"pick":"ai"})");
  ASSERT_TRUE(backup(settings, 1000));
  ASSERT_TRUE(backup(settings, 2000));
  real->phase(Phase::Failed, "", "It broke");
  EXPECT_EQ(saved(), (Resume{Phase::Failed, "", "services.json.zarnell-2000.bak", 1'700'000'000'000, "ai"}));
  EXPECT_EQ(phase(), Phase::Failed);

  real->phase(Phase::Done, "1.41.0", "");
  EXPECT_FALSE(fs::exists(resume_file()));
  EXPECT_EQ(phase(), Phase::Done);
  real->phase(Phase::Done, "1.41.0", "");  // nothing left to delete: harmless
}

TEST_F(HostPhase, WithoutAHomeThereIsNoBackupToName) {
  const auto real = host(Locations{std::nullopt, temp_.path() / "absent.app"});
  EXPECT_EQ(real->config(), std::nullopt);
  real->phase(Phase::Missing, "", "");
  ASSERT_TRUE(saved());
  EXPECT_EQ(saved()->backup, std::nullopt);
}

TEST_F(HostPhase, AResumeFileThatCannotBeWrittenDoesNotDisturbTheFlow) {
  fs::create_directories(resume_file() / "in-the-way");
  const auto real = host(nothing_installed());
  real->phase(Phase::Check, "1.41.0", "");
  EXPECT_EQ(phase(), Phase::Check);
  EXPECT_TRUE(fs::is_directory(resume_file()));
}

// LIVE Zovuzo 1.41.0 installed in a temporary program folder, running and not
// streaming, with its settings file; the virtual camera has a reader.
class RealSetUp : public testing::StudioApp {
 protected:
  RealSetUp() {
    ::setenv("TLS_FAKE_LIVE_WATCH", std::to_string(::getpid()).c_str(), 1);
    testing::make_fake_program(locations_.program, "1.41.0");
    fs::create_directories(settings_.parent_path());
    fs::copy_file(test_support::test_data() / "services.json", settings_);
  }
  ~RealSetUp() override {
    stop_setup(*app_);
    platform::Probes(locations_).force_close();
    ::unsetenv("TLS_FAKE_LIVE_WATCH");
  }

  const Locations locations_{temp_.path() / "home", temp_.path() / "TikTok LIVE Zovuzo.app"};
  const fs::path settings_ = *locations_.settings_path();
  const platform::Probes probes_{locations_};
};

TEST_F(RealSetUp, ClosesEditsReopensAndSeesTheCameraThroughTheCommands) {
  const std::string before = *base::read_file(settings_);
  auto running = base::spawn((locations_.program / "Contents/MacOS/TikTok LIVE Zovuzo").string(), {},
                             {base::Stdio::Null, base::Stdio::Null, base::Stdio::Null});
  ASSERT_TRUE(running) << running.error();
  ASSERT_TRUE(probes_.running());

  EXPECT_EQ(setup_start(*app_, [] { return flow::Seen{1, 30, std::nullopt}; }, locations_), Phase::Detect);
  ASSERT_TRUE(reaches(Phase::Check)) << "now in " << static_cast<int>(phase().value_or(Phase::Done));
  EXPECT_EQ(running->wait(), 128 + SIGTERM) << "closed with SIGTERM";
  EXPECT_TRUE(test_support::eventually([&] { return probes_.running(); })) << "started again from its program folder";

  const std::string after = *base::read_file(settings_);
  EXPECT_NE(after, before);
  EXPECT_NE(after.find("0BC5F37D-2AEA-40AC-A54D-4091417EEF3C"), std::string::npos) << "the camera item";
  const auto copies = flow::backups(settings_);
  ASSERT_EQ(copies.size(), 1U);
  EXPECT_EQ(base::read_file(copies.front()), before);
  // The set-up records its backup in the saved state just after it reopened the program.
  EXPECT_TRUE(test_support::eventually([&] {
    const auto state = saved();
    return state && state->backup == copies.front().filename().string();
  })) << (saved() ? saved()->backup.value_or("no backup") : "no saved state");

  EXPECT_TRUE(setup_action(*app_, Answer::Yes));
  ASSERT_TRUE(reaches(Phase::Tests));
  EXPECT_TRUE(setup_action(*app_, Answer::Skip));
  ASSERT_TRUE(reaches(Phase::Confirm));
  EXPECT_TRUE(setup_action(*app_, Answer::Yes));
  ASSERT_TRUE(ended());
  EXPECT_EQ(phase(), Phase::Done);
  EXPECT_FALSE(fs::exists(resume_file()));
  EXPECT_EQ(base::read_file(temp_.path() / "data/zz-tls-studio/tls-ok-versions.txt"), "1.41.0\n");
}

// In a network namespace of its own (entered by one thread; the set-up thread
// it starts and the tools that thread runs share it), so that no other use of
// port 1935 interferes.
TEST_F(RealSetUp, WaitsOutALiveUntilItsConnectionCloses) {
  std::string unavailable;
  std::thread isolated([&] {
    if (::unshare(CLONE_NEWNET) != 0 || !testing::loopback_up()) {
      unavailable = std::string("no network namespace: ") + std::strerror(errno);
      return;
    }
    const base::OwnedFd listener = testing::listen_on_loopback(1935);
    ASSERT_TRUE(listener);
    auto streaming = base::spawn((locations_.program / "Contents/MacOS/TikTok LIVE Zovuzo").string(),
                                 {"connect", "1935"}, {base::Stdio::Null, base::Stdio::Pipe, base::Stdio::Null});
    ASSERT_TRUE(streaming) << streaming.error();
    char ready[8] = {};
    ASSERT_GT(::read(streaming->stdout_fd(), ready, sizeof ready), 0) << "connected";

    EXPECT_EQ(setup_start(*app_, [] { return flow::Seen{1, 30, std::nullopt}; }, locations_), Phase::Detect);
    ASSERT_TRUE(reaches(Phase::Live));
    // The flow looks again every half second and never closes a LIVE.
    EXPECT_EQ(setup_->log().back(), std::pair(flow::Step::Live, flow::Status::Active));
    EXPECT_EQ(streaming->try_wait(), std::nullopt);

    streaming->kill();  // the stream ends with the program
    (void)streaming->wait();
    EXPECT_TRUE(test_support::eventually([&] { return phase() != Phase::Live; }));
    stop_setup(*app_);
  });
  isolated.join();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
}

}  // namespace
}  // namespace tls
