// The link's threads end with a stop and with the exit; after the exit no
// link starts again. Runs in a process of its own (the exit is for good).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "json/write.hpp"
#include "show_link/testing/fake_stage.hpp"
#include "stagelink/events.hpp"
#include "stagelink/testing/link.hpp"

namespace stagelink {
namespace {

// Names of this process's threads that belong to the show link.
std::vector<std::string> link_threads() {
  std::vector<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name.starts_with("stagelink-")) names.push_back(name);
  }
  return names;
}

TEST(LinkExit, NoLinkThreadOutlivesAStopOrTheExit) {
  show_link::crypto::Key stage_secret{};
  stage_secret.fill(0x33);
  show_link::testing::FakeStage stage({.static_secret = stage_secret});
  auto secrets = std::make_shared<testing::MemorySecrets>();
  auto events = std::make_shared<testing::RecordedEvents>();
  Service service;
  const auto deps = [&] { return testing::deps_to(stage.address(), secrets, testing::recording(events)); };

  follow_with(service, true, deps);
  ASSERT_TRUE(events->wait_for_state("connected"));
  EXPECT_FALSE(link_threads().empty());
  follow_with(service, false, deps);
  EXPECT_EQ(link_threads(), std::vector<std::string>{}) << "after a stop";

  follow_with(service, true, deps);
  ASSERT_TRUE(events->wait_for_last_state("connected"));
  const auto before_exit = events->all().size();
  end_at_exit(service);
  EXPECT_EQ(link_threads(), std::vector<std::string>{}) << "after the exit";
  EXPECT_EQ(events->all().size(), before_exit) << "the exit tells the pages nothing";
  ASSERT_TRUE(stage.wait_until([](const auto& seen) { return seen.size() == 2 && seen[1].ended; }))
      << "the Stage sees the connection end";

  follow_with(service, true, deps);
  EXPECT_EQ(json::to_text(status(service)), R"({"state":"off","name":""})") << "no link starts after the exit";
  EXPECT_EQ(events->all().size(), before_exit);
}

}  // namespace
}  // namespace stagelink
