// The probes against a fake LIVE Zovuzo: a small program copied into a
// temporary program folder under LIVE Zovuzo's executable name.
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

#include "answering_host.hpp"
#include "fake_program.hpp"
#include "base/owned_fd.hpp"
#include "base/process.hpp"
#include "test_support/from_program.hpp"
#include "test_support/temp_dir.hpp"
#include "tls/live.hpp"
#include "tls/platform.hpp"

namespace tls::platform {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kPatience = 10s;

// A started process, killed and reaped when the test is done with it.
struct Running {
  base::Child child;
  ~Running() {
    child.kill();
    child.wait();
  }
  // Its exit status once it has ended, or nothing after `kPatience`.
  std::optional<int> ended() {
    for (const auto deadline = std::chrono::steady_clock::now() + kPatience;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(5ms))
      if (const auto status = child.try_wait()) return status;
    return std::nullopt;
  }
  bool alive() { return !child.try_wait(); }
};

using testing::plist_with_version;

class FakeLive : public ::testing::Test {
 protected:
  FakeLive() {
    testing::make_fake_program(program_, "1.41.2");
  }

  // Starts `program` and waits until it says it is ready.
  static std::unique_ptr<Running> start(const fs::path& program, const std::vector<std::string>& args = {}) {
    auto child = base::spawn(program.string(), args, {base::Stdio::Null, base::Stdio::Pipe, base::Stdio::Inherit});
    if (!child) {
      ADD_FAILURE() << program << ": " << child.error();
      return nullptr;
    }
    auto running = std::make_unique<Running>(std::move(*child));
    pollfd ready{running->child.stdout_fd(), POLLIN, 0};
    char line[16] = {};
    if (::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(kPatience).count())) != 1 ||
        ::read(ready.fd, line, sizeof line - 1) <= 0 || std::string_view(line) != "ready\n")
      ADD_FAILURE() << program << " did not get ready";
    return running;
  }

  test_support::TempDir temp_;
  const fs::path program_ = temp_ / "TikTok LIVE Zovuzo.app";
  const fs::path live_ = program_ / "Contents/MacOS/TikTok LIVE Zovuzo";
  const platform::Probes probes_{Locations{temp_.path(), program_}};
};

TEST_F(FakeLive, InstallReadsTheVersionFromTheInfoPlist) {
  EXPECT_EQ(probes_.install(), (flow::Installed{"1.41.2", program_}));
  std::ofstream(program_ / "Contents/Info.plist") << plist_with_version("");
  EXPECT_EQ(probes_.install(), (flow::Installed{"", program_}));
  std::ofstream(program_ / "Contents/Info.plist") << "bplist00\xd1\x01\x02_\x10\x1a";
  EXPECT_EQ(probes_.install(), std::nullopt);
  fs::remove(program_ / "Contents/Info.plist");
  EXPECT_EQ(probes_.install(), std::nullopt);
  EXPECT_EQ(platform::Probes(Locations{temp_.path(), temp_ / "elsewhere.app"}).install(), std::nullopt);
}

// The kernel cuts a process's own name to 15 bytes, so only the executable
// or argv[0] can tell LIVE Zovuzo.
TEST_F(FakeLive, RunningKnowsTheExecutableOrArgv0AndNotTheShortName) {
  const auto renamed = start(test_support::from_program(TLS_FAKE_LIVE), {"rename"});
  EXPECT_FALSE(probes_.running());

  const fs::path link = temp_ / "TikTok LIVE Zovuzo";
  fs::create_symlink(test_support::from_program(TLS_FAKE_LIVE), link);  // argv[0] has the name, the executable has not
  {
    const auto by_argv0 = start(link);
    EXPECT_TRUE(probes_.running());
  }
  EXPECT_FALSE(probes_.running());
  const auto live = start(live_);
  EXPECT_TRUE(probes_.running());
}

TEST_F(FakeLive, CloseEndsLiveZovuzoAndNoOtherProcess) {
  probes_.close();  // nothing running: harmless
  const auto live = start(live_);
  const auto bystander = start(test_support::from_program(TLS_FAKE_LIVE));
  probes_.close();
  EXPECT_EQ(live->ended(), 128 + SIGTERM);
  EXPECT_TRUE(bystander->alive());
  EXPECT_FALSE(probes_.running());
}

TEST_F(FakeLive, ForceCloseEndsTheStubbornProgramAndItsHelpersOnly) {
  const fs::path helper = program_ / "Contents/Frameworks/Renderer";
  fs::create_directories(helper.parent_path());
  fs::copy_file(test_support::from_program(TLS_FAKE_LIVE), helper);
  const auto live = start(live_, {"stubborn"});
  const auto helping = start(helper);
  const auto bystander = start(test_support::from_program(TLS_FAKE_LIVE));
  // Its command line names the folder, but its executable lies elsewhere.
  auto tail = base::spawn("tail", {"-f", (program_ / "Contents/Info.plist").string()},
                          {base::Stdio::Null, base::Stdio::Null, base::Stdio::Null});
  ASSERT_TRUE(tail) << tail.error();
  Running reading{std::move(*tail)};

  probes_.close();
  EXPECT_TRUE(probes_.running());
  probes_.force_close();
  EXPECT_EQ(live->ended(), 128 + SIGKILL);
  EXPECT_EQ(helping->ended(), 128 + SIGKILL);
  EXPECT_TRUE(bystander->alive());
  EXPECT_TRUE(reading.alive());
  EXPECT_FALSE(probes_.running());
}

using testing::listen_on_loopback;
using testing::loopback_up;

// In a network namespace of its own (entered by one thread, whose children
// share it), so that no other use of port 1935 on this machine interferes.
TEST_F(FakeLive, EstablishedPortsShowAStreamToPort1935) {
  const testing::AnsweringHost host([&] { return probes_.running(); }, [&] { return probes_.established_ports(); });
  std::string unavailable;
  std::thread isolated([&] {
    if (::unshare(CLONE_NEWNET) != 0 || !loopback_up()) {
      unavailable = std::string("no network namespace: ") + std::strerror(errno);
      return;
    }
    const base::OwnedFd listener = listen_on_loopback(1935);
    ASSERT_TRUE(listener);
    EXPECT_EQ(probes_.established_ports(), std::nullopt);
    EXPECT_EQ(flow::live_from(probes_.established_ports()), flow::Live::Unknown);

    const auto quiet = start(live_);
    EXPECT_EQ(probes_.established_ports(), std::vector<std::uint16_t>{});
    EXPECT_FALSE(flow::live_test(host));

    // Two LIVE Zovuzo processes, one streaming: both are asked about in one lsof call.
    const auto streaming = start(live_, {"connect", "1935"});
    EXPECT_EQ(probes_.established_ports(), std::vector<std::uint16_t>{1935});
    EXPECT_TRUE(flow::live_test(host));
  });
  isolated.join();
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
}

}  // namespace
}  // namespace tls::platform
