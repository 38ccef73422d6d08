// The stage as the studio opens it on a user's data folder: the main window's
// page reads the stored stage document and the now-playing track through its
// own bridge (`stage_state`, `now_playing_get`) with the theme list (`stage_themes`), and a "stage.json" the studio
// cannot use is kept aside at the next start instead of being lost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "json/path.hpp"
#include "stage/records.hpp"
#include "stage/stage.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"

namespace {

using namespace app_test;

// The text is JSON, so a string comes back with its quotes and a stored null as "null". A missing
// path gives nullopt, which equals no expected text, so a lost key fails the comparison instead of
// crashing the test.
std::optional<std::string> text_at(const json::Value& value, std::initializer_list<std::string_view> path) {
  const json::Value* found = json::find(value, path);
  return found ? std::optional(json::to_text(*found)) : std::nullopt;
}

// The default settings with a nickname and a big-gift threshold of the user's own.
std::string stored_record() {
  // The pointers below are followed unchecked: the default settings must hold
  // monitor.nickname.text as a string, or this helper crashes before any check runs.
  json::Value settings = stage::default_settings();
  json::Object& monitor = *settings.if_object()->find("monitor")->if_object();
  *monitor.find("nickname")->if_object()->find("text")->if_string() = "Night owl";
  json::Object gifts;
  gifts.set("streamFrom", 1000);
  settings.if_object()->set("gifts", std::move(gifts));
  json::Object pending;
  pending.set("v", 1);
  // The fields are filled by position. The 12 is the revision the page later reads back as
  // state.rev.
  return json::write(stage::Cache{std::move(settings), 12, json::Value(std::move(pending)), false, false, std::nullopt});
}

// The stream is a temporary, closed at the end of its statement, so the bytes are flushed before
// the rename. The final name therefore never shows a half-written file.
void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path.string() + ".partial", std::ios::binary) << bytes;
  fs::rename(path.string() + ".partial", path);
}

// Directory order is unspecified, so a caller may rely on the first entry only after checking that
// there is exactly one.
std::vector<fs::path> kept_aside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("stage.json.bad-")) found.push_back(entry.path());
  return found;
}

TEST(StageState, ThePageReadsTheStoredStage) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("stage-state");
  studio.private_dirs(studio.data_dir());
  // Both files must be in place before the start, because the studio opens the stage while it sets
  // up.
  write_file(studio.data_dir() / "stage.json", stored_record());
  write_file(studio.data_dir() / "stage-display-id.txt", "HDMI-2");
  const fs::path script = studio.home() / "page-script.js";
  const fs::path answer = studio.home() / "page-answer.json";
  write_file(script, R"(return {
  state: await zarnell.invoke("stage_state"),
  track: await zarnell.invoke("now_playing_get"),
  themes: await zarnell.invoke("stage_themes"),
};)");
  // GTK loads the modules named in GTK_MODULES into the studio's own process, which is how the
  // driver reaches the page.
  studio.start({"GTK_MODULES=" + test_support::from_program(ZZ_PAGE_DRIVER), "ZZ_PAGE_SCRIPT=" + script.string(),
                "ZZ_PAGE_ANSWER=" + answer.string()});
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  // The answer file's appearance is the signal that the script has finished; it is read only after
  // the studio has ended.
  ASSERT_TRUE(wait_for([&] { return fs::exists(answer); }, 60s)) << studio.log_text();
  const std::optional<int> first = studio.terminate();
  ASSERT_TRUE(first);
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first; death by a
  // signal fails here too.
  EXPECT_TRUE(WIFEXITED(*first) && WEXITSTATUS(*first) == 0) << *first;

  const std::string answer_text = read_all(answer);
  const auto result = json::parse(answer_text);
  ASSERT_TRUE(result) << answer_text;
  EXPECT_EQ(text_at(*result, {"state", "settings", "monitor", "nickname", "text"}), R"("Night owl")") << answer_text;
  // The record stores gifts inside settings, while the page finds them at the top of the state.
  EXPECT_EQ(text_at(*result, {"state", "gifts", "streamFrom"}), "1000") << answer_text;
  EXPECT_EQ(text_at(*result, {"state", "rev"}), "12") << answer_text;
  EXPECT_EQ(text_at(*result, {"state", "synced"}), "false") << answer_text;
  // This value comes from stage-display-id.txt, not from the stage document.
  EXPECT_EQ(text_at(*result, {"state", "display"}), R"("HDMI-2")") << answer_text;
  EXPECT_EQ(text_at(*result, {"state", "output", "running"}), "false") << answer_text;
  EXPECT_EQ(text_at(*result, {"track"}), "null") << answer_text;
  const std::optional<std::string> themes = text_at(*result, {"themes"});
  ASSERT_TRUE(themes) << answer_text;
  // Only the two ends of the list are pinned, so themes may be added between them without breaking
  // the test.
  EXPECT_TRUE(themes->starts_with(R"([["glass","Glass"],["rave","Rave"],)")) << *themes;
  EXPECT_TRUE(themes->ends_with(R"(["plain-slim","Plain slim"]])")) << *themes;
  EXPECT_EQ(read_all(studio.data_dir() / "stage.json"), stored_record());  // only read, never rewritten
}

TEST(StageState, AStageFileCutOffHalfWayIsKeptAsideAtStart) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("stage-kept");
  studio.private_dirs(studio.data_dir());
  // The first 100 bytes leave the outer JSON object unclosed, so the file cannot parse.
  const std::string broken = stored_record().substr(0, 100);
  write_file(studio.data_dir() / "stage.json", broken);
  studio.start();
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  // The stage opens during set-up, after the start lines; its line follows the move.
  const bool kept =
      wait_for([&] { return studio.log_text().find(" stage unreadable path=") != std::string::npos; }, 60s);
  // The studio is ended before the wait's result is asserted, so a failed wait still shuts it
  // down.
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(kept) << studio.log_text();
  ASSERT_TRUE(status);
  const auto aside = kept_aside(studio.data_dir());
  ASSERT_EQ(aside.size(), 1u) << studio.log_text();
  EXPECT_EQ(read_all(aside[0]), broken);
  // Together with the copy found above, this shows that the file was moved and that no new one
  // took its place.
  EXPECT_FALSE(fs::exists(studio.data_dir() / "stage.json"));
}

}  // namespace
