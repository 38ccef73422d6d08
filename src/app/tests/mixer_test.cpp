// The mixer as a user meets it in the running studio: a saved "on" is off
// after a start, a fader set from the page is kept within bounds, shown back
// by "mixer_state", and still there after a restart.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "json/equal.hpp"
#include "json/json.hpp"
#include "json/path.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;

// `refused` returns a success as it is and a failure under the key `failure`, so the script
// carries on after either. The level of 250 is out of range and must read back as 100. For the
// unknown channel just the type of the failure is returned, which leaves its wording free to
// change.
constexpr const char* kSetScript = R"(
const refused = async (command, args) => {
  try { return await zarnell.invoke(command, args); } catch (failure) { return { failure }; }
};
const set = await zarnell.invoke("mixer_set_level", { channel: "music", level: 250 });
const state = await zarnell.invoke("mixer_state");
const drums = await refused("mixer_set_level", { channel: "drums", level: 10 });
const on = await refused("mixer_set_on", { on: true });
const vmic = await zarnell.invoke("vmic_state");
return { set, music: state.faders.music, on: state.on, drums: typeof drums.failure, switchOn: on.failure, vmic };
)";

constexpr const char* kStateScript = R"(return await zarnell.invoke("mixer_state");)";

// No answer becomes JSON null, and text that is not JSON becomes a string value, so a script's
// error message shows up in the failed comparison instead of being lost.
json::Value parsed(const std::optional<std::string>& text) {
  if (!text) return json::Value();
  auto value = json::parse(*text);
  return value ? std::move(*value) : json::Value(*text);
}

TEST(Mixer, ALevelSetFromThePageOutlivesARestartAndASavedOnIsOff) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("mixer");
  studio.private_dirs(studio.data_dir());
  const fs::path file = studio.data_dir() / "mixer.json";
  // The saved level of 30 differs from the 100 set later, so a restart that fell back to the old
  // file would be noticed. The key `x` stands for data the studio does not know.
  std::ofstream(file) << R"({"on": true, "music": {"level": 30}, "x": [1]})";

  studio.start(studio.page_driver_env());
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  // This passes before any command is sent, so it is the start itself that turns the saved switch
  // off in the file. The search is for exact text, including the space after the colon.
  ASSERT_TRUE(wait_for([&] { return read_all(file).find(R"("on": false)") != std::string::npos; }, 30s))
      << read_all(file);
  const json::Value first = parsed(studio.run_page_script(kSetScript));
  const auto expected = json::parse(
      R"({"set":null,"music":{"level":100,"muted":false},"on":false,"drums":"string",)"
      R"("switchOn":{"status":0,"code":"mixer_unsupported","message":"The mixer is not on this computer yet."},)"
      R"("vmic":{"restartPending":false}})");
  ASSERT_TRUE(expected);
  EXPECT_TRUE(json::equal_documents(first, *expected)) << json::to_text(first) << studio.log_text();
  std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;

  // Read after the exit, so it checks what the next start will find.
  const auto saved = json::parse(read_all(file));
  ASSERT_TRUE(saved) << read_all(file);
  EXPECT_EQ(json::to_text(*json::find(*saved, {"music", "level"})), "100");
  EXPECT_EQ(json::to_text(*json::find(*saved, {"x"})), "[1]") << "a key this version does not read is kept";

  // Both starts share one home folder: an old answer left there could be taken for the new
  // script's, and an old script could be run again.
  fs::remove(studio.home() / "page-answer.json");
  fs::remove(studio.home() / "page-script.js");
  studio.start(studio.page_driver_env());
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const json::Value again = parsed(studio.run_page_script(kStateScript));
  // An error string or an answer without the fader gives a null pointer here, which the assertion
  // catches before the value is read.
  const json::Value* music = json::find(again, {"faders", "music", "level"});
  ASSERT_TRUE(music) << json::to_text(again);
  EXPECT_EQ(json::to_text(*music), "100");
  status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
