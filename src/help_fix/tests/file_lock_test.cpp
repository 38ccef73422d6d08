// A settings file written by its owner and by the executor at the same time:
// the owner's hook keeps the two from interleaving, so neither loses the
// other's change.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "base/files.hpp"
#include "help_fix/executor.hpp"
#include "help_fix/real.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "mixer/service.hpp"
#include "player_engine/player.hpp"
#include "test_support/temp_dir.hpp"

namespace help_fix {
namespace {

namespace fs = std::filesystem;

// The owner's own read, change and write of its key "x".
void owner_writes(const fs::path& path, int value) {
  auto document = json::parse(base::read_file(path).value_or("{}"));
  ASSERT_TRUE(document);
  document->if_object()->set("x", value);
  ASSERT_TRUE(base::write_file_atomic(path, json::to_text(*document)));
}

struct Case {
  const char* file;
  const char* key;
  std::string (*value)(int round);  // the executor's value in each round
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.file << " " << c.key; }

class FileLockTest : public ::testing::TestWithParam<Case> {};

TEST_P(FileLockTest, TheOwnersWritesAndTheExecutorsNeverInterleave) {
  const Case& c = GetParam();
  test_support::TempDir dir;
  const fs::path path = dir.path() / (std::string(c.file) + ".json");
  std::ofstream(path) << R"({"x": -1})";

  player_engine::PlayerShared shared;
  shared.ctl = std::make_shared<player::setup::CameraCtl>(dir.path() / "setup.json");
  auto player = std::make_shared<player_engine::Player>(player_engine::Hooks{}, shared, player_engine::Player::Launcher{});
  auto mixer = std::make_shared<mixer::commands::Mixer>(mixer::commands::EngineLinks{});
  real::Parts parts{.app_data_dir = [&] { return std::expected<fs::path, std::string>(dir.path()); }};
  parts.player = [player] { return player; };
  parts.mixer = [mixer] { return mixer; };
  Executor executor(std::make_unique<real::RealHost>(std::move(parts)));
  const auto owner_edit = [&](const std::function<void()>& edit) {
    if (std::string_view(c.file) == "mixer") mixer->edit_file(edit);
    else shared.ctl->edit_file(edit);
  };

  constexpr int kRounds = 100;
  std::thread owner([&] {
    for (int i = 0; i < kRounds; ++i) owner_edit([&] { owner_writes(path, i); });
  });
  for (int i = 0; i < kRounds; ++i) {
    const std::string args =
        R"({"file":")" + std::string(c.file) + R"(","key":")" + c.key + R"(","value":)" + c.value(i) + "}";
    const Result result = executor.execute(static_cast<std::uint64_t>(i) + 1, "app.settings.set", *json::parse(args));
    ASSERT_TRUE(result) << result.error();
  }
  owner.join();

  const auto document = json::parse(base::read_file(path).value_or(""));
  ASSERT_TRUE(document);
  EXPECT_EQ(json::to_text(*json::find(*document, {"x"})), std::to_string(kRounds - 1));
  const json::Value* written = json::find(*document, {c.key == std::string_view("music.level") ? "music" : c.key});
  ASSERT_TRUE(written);
  const std::string last = c.value(kRounds - 1);
  EXPECT_EQ(json::to_text(*written), c.key == std::string_view("music.level") ? R"({"level":)" + last + "}" : last);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, FileLockTest,
    ::testing::Values(Case{"setup", "later", [](int i) { return std::string(i % 2 ? "true" : "false"); }},
                      Case{"mixer", "music.level", [](int i) { return std::to_string(i); }}),
    [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace help_fix
