// The supervisor with the real stage renderer program.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "stage_output/output.hpp"
#include "test_support/eventually.hpp"
#include "test_support/from_program.hpp"

namespace stage_output {
namespace {
using namespace std::chrono_literals;

// Our own child processes named scenewright, found through /proc.
std::vector<pid_t> renderer_children() {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    pid_t pid = 0, parent = 0;
    std::string comm;
    char state;
    if (stat >> pid >> comm >> state >> parent && parent == ::getpid() && comm == "(scenewright)")
      found.push_back(pid);
  }
  return found;
}

using test_support::eventually;

constexpr const char* kRendererSettings =
    R"({"settings":{"fullscreen":true,"background":{"kind":"none"},"mirror":false,)"
    R"("nickname":{"show":true,"text":"Zed","style":"3d","glitch":false},"battle":false,)"
    R"("layout":{"v":1,"canvas":{"w":1080,"h":1920},"elements":[]}},"assetsDir":"/tmp"})";

TEST(RealRenderer, RestartsOnceAfterACrashThenGivesUp) {
  Output output("/tmp");
  const auto cycle = output.begin();
  output.launch(*cycle, Launch{test_support::from_program(SCENEWRIGHT), {}}, kRendererSettings);
  ASSERT_TRUE(eventually([] { return renderer_children().size() == 1; }));
  const pid_t first = renderer_children()[0];
  ::kill(first, SIGKILL);
  ASSERT_TRUE(eventually([&] {
    const auto now = renderer_children();
    return now.size() == 1 && now[0] != first;
  })) << "restarted once";
  EXPECT_TRUE(output.active());
  EXPECT_TRUE(output.state().starting);
  ::kill(renderer_children()[0], SIGKILL);
  ASSERT_TRUE(eventually([&] { return !output.active(); }));
  EXPECT_EQ(output.state().message, kStopped);
  EXPECT_TRUE(renderer_children().empty());
}

TEST(RealRenderer, StopEndsTheRenderer) {
  Output output("/tmp");
  const auto cycle = output.begin();
  output.launch(*cycle, Launch{test_support::from_program(SCENEWRIGHT), {}}, kRendererSettings);
  ASSERT_TRUE(eventually([] { return renderer_children().size() == 1; }));
  output.stop();
  EXPECT_TRUE(renderer_children().empty());
  EXPECT_EQ(output.state(), OutputState{});
}

}  // namespace
}  // namespace stage_output
