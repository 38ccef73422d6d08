// Fixes as they reach a streamer's studio: the studio saves a music level and
// a camera mode set from its page; with the studio stopped, the fix executor
// on this computer's host changes both keys in the files the studio wrote
// (backups made, every other key kept in its place); the restarted studio
// shows the new values, and after both are undone, the old ones again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/files.hpp"
#include "help_fix/data.hpp"
#include "help_fix/executor.hpp"
#include "help_fix/real.hpp"
#include "json/equal.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;

constexpr const char* kSetScript = R"(
await zarnell.invoke("mixer_set_level", { channel: "music", level: 35 });
await zarnell.invoke("setup_mode", { mode: "layer" });
const mixer = await zarnell.invoke("mixer_state");
const setup = await zarnell.invoke("setup_state");
return { music: mixer.faders.music.level, mode: setup.mode };
)";

constexpr const char* kStateScript = R"(
const mixer = await zarnell.invoke("mixer_state");
const setup = await zarnell.invoke("setup_state");
return { music: mixer.faders.music.level, mode: setup.mode };
)";

// Runs `script` in a fresh start of the studio and stops it again.
std::string in_studio(Studio& studio, const char* script) {
  fs::remove(studio.home() / "page-answer.json");
  fs::remove(studio.home() / "page-script.js");
  studio.start(studio.page_driver_env());
  if (!studio.wait_started()) return "did not start: " + studio.log_text();
  const std::optional<std::string> answer = studio.run_page_script(script);
  const std::optional<int> status = studio.terminate();
  if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) return "did not end cleanly: " + studio.log_text();
  return answer.value_or("no answer: " + studio.log_text());
}

// The page's answer as JSON, so that its key order does not matter.
json::Value answer_json(const std::string& answer) {
  auto parsed = json::parse(answer);
  return parsed ? std::move(*parsed) : json::Value(answer);
}

MATCHER_P(Shows, expected, "") {
  *result_listener << arg;
  return json::equal_documents(answer_json(arg), *json::parse(expected));
}

json::Value file_json(const fs::path& file) {
  auto parsed = json::parse(base::read_file(file).value_or(""));
  return parsed ? std::move(*parsed) : json::Value();
}

TEST(HelpFix, ASettingChangedByAFixReachesTheStudioAndItsUndoPutsItBack) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("help-fix");
  ASSERT_THAT(in_studio(studio, kSetScript), Shows(R"({"music":35,"mode":"layer"})"));
  const fs::path mixer = studio.data_dir() / "mixer.json";
  const fs::path setup = studio.data_dir() / "setup.json";
  const std::string mixer_before = base::read_file(mixer).value_or("");
  const std::string setup_before = base::read_file(setup).value_or("");

  help_fix::real::Parts parts;
  parts.app_data_dir = [&] { return std::expected<fs::path, std::string>(studio.data_dir()); };
  help_fix::Executor executor(std::make_unique<help_fix::real::RealHost>(std::move(parts)));
  const auto changed = executor.execute(1, "app.settings.set", *json::parse(R"({"file":"mixer","key":"music.level","value":80})"));
  ASSERT_TRUE(changed) << changed.error();
  EXPECT_EQ(changed->note, "your music volume in Zovuzo");
  ASSERT_TRUE(executor.execute(2, "app.settings.set", *json::parse(R"(["setup","mode","camera"])")));

  // Only the key changed; the others keep their values and places.
  for (const auto& [file, before, key, value] : {std::tuple{mixer, mixer_before, "music.level", json::Value(80)},
                                                  std::tuple{setup, setup_before, "mode", json::Value("camera")}}) {
    json::Value expected = *json::parse(before);
    ASSERT_TRUE(help_fix::data::set_key(expected, key, value));
    EXPECT_EQ(file_json(file), expected) << base::read_file(file).value_or("");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600)) << file;
  }
  const fs::path backups = studio.data_dir() / "help-fix-backups";
  EXPECT_EQ(base::read_file(backups / "00000000000000000001-set-mixer.json"), mixer_before);
  EXPECT_EQ(base::read_file(backups / "00000000000000000002-set-setup.json"), setup_before);
  EXPECT_EQ(fs::status(backups).permissions() & fs::perms::all, fs::perms(0700));

  EXPECT_THAT(in_studio(studio, kStateScript), Shows(R"({"music":80,"mode":"camera"})"));

  ASSERT_TRUE(executor.undo(1));
  ASSERT_TRUE(executor.execute(3, "undo", *json::parse(R"({"n": 2})")));
  EXPECT_THAT(in_studio(studio, kStateScript), Shows(R"({"music":35,"mode":"layer"})"));
}

}  // namespace
