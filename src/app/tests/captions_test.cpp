// Live captions as a user meets them in the running studio: a language chosen
// from the page is saved, shown back after a restart, and a signed-out studio
// is refused a captions run on the account check.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "json/equal.hpp"
#include "json/json.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;

// A refused command comes back as { failure }. One that wrongly succeeds has no failure member, so
// its entry drops out of the JSON and the comparison fails. Stopping after the refused "pt" shows
// that "de" is still the language, and that a stop with no run going is answered normally.
constexpr const char* kChooseScript = R"(
const refused = async (command, args) => {
  try { return await zarnell.invoke(command, args); } catch (failure) { return { failure }; }
};
const set = await zarnell.invoke("captions_set", { language: "de" });
const pt = await refused("captions_set", { language: "pt" });
const start = await refused("captions_start", { mic: "default" });
const stop = await zarnell.invoke("captions_stop");
return { set: { translate: set.translate, language: set.language, on: set.on }, pt: pt.failure,
         start: start.failure, stop: { language: stop.language, on: stop.on } };
)";

constexpr const char* kSettingsScript = R"(
const state = await zarnell.invoke("captions_settings");
return { translate: state.translate, language: state.language, on: state.on };
)";

// A missing answer gives an empty value and text that is not JSON becomes a JSON string, so either
// one fails the comparison with what came back in the message.
json::Value parsed(const std::optional<std::string>& text) {
  if (!text) return json::Value();
  auto value = json::parse(*text);
  return value ? std::move(*value) : json::Value(*text);
}

// A failed ASSERT in here returns from this helper only; the calling test carries on.
void expect_json(const json::Value& got, const char* expected, const std::string& log) {
  const auto want = json::parse(expected);
  ASSERT_TRUE(want) << expected;
  EXPECT_TRUE(json::equal_documents(got, *want)) << json::to_text(got) << log;
}

TEST(Captions, ALanguageChosenFromThePageOutlivesARestartAndSignedOutIsNotEnabled) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!std::getenv("ZZ_PRIVATE_KEYRING") || !bus) GTEST_SKIP() << "runs under the token store's tests/with_keyring.sh";
  Studio studio("captions");
  // Both starts use this same environment and data folder, so the second studio finds what the
  // first one saved.
  std::vector<std::string> env = studio.page_driver_env();
  env.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + bus);
  studio.private_dirs(studio.data_dir());
  const fs::path file = studio.data_dir() / "show" / "captions.json";

  studio.start(env);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  expect_json(parsed(studio.run_page_script(kChooseScript)),
              R"({"set":{"translate":true,"language":"de","on":false},)"
              R"("pt":{"status":0,"code":"bad_language","message":"Pick one of the languages shown."},)"
              R"("start":{"status":0,"code":"not_enabled","message":"Live captions are not on for this account."},)"
              R"("stop":{"language":"de","on":false}})",
              studio.log_text());
  std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  // Only the choice is stored: "on" describes a run and is not in the file.
  EXPECT_EQ(read_all(file), R"({"translate":true,"language":"de"})");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions: read and write for
  // the owner, nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(studio.log_text().find("live captions start"), std::string::npos) << "no run was started";

  // The second run shares the first one's home, so the old script and answer are removed before it
  // starts and cannot pass for new ones.
  fs::remove(studio.home() / "page-answer.json");
  fs::remove(studio.home() / "page-script.js");
  studio.start(env);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  // This is a new process that was never told a language, so "de" can only come from the saved
  // file.
  expect_json(parsed(studio.run_page_script(kSettingsScript)), R"({"translate":true,"language":"de","on":false})",
              studio.log_text());
  status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
