// The show mode as the main page meets it in the running studio: set to
// podcast it is saved, announced with "showmode://state" and still there after
// a restart; an unknown mode is refused before anything changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "json/json.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;

constexpr const char* kSetScript = R"(
const heard = [];
await zarnell.listen("showmode://state", ({ payload }) => heard.push(payload));
const before = await zarnell.invoke("show_mode_get");
let party = "answered";
try { party = await zarnell.invoke("show_mode_set", { mode: "party" }); } catch (failure) { party = "refused"; }
const set = await zarnell.invoke("show_mode_set", { mode: "podcast" });
const levels = await zarnell.invoke("podcast_levels");
for (let i = 0; i < 100 && heard.length === 0; ++i) await new Promise((resolve) => setTimeout(resolve, 50));
return { before, party, set, levels, heard };
)";

constexpr const char* kGetScript = R"(
return await zarnell.invoke("show_mode_get");
)";

// The page's objects come back with their keys in any order.
std::string sorted(const std::string& text) {
  const auto value = json::parse(text, {json::KeyOrder::Ascending});
  return value ? json::to_text(*value) : "not JSON: " + text;
}

const std::string kPodcast = R"({"mode":"podcast","switches":{"alerts":false,"powers":false,"director":false}})";

TEST(ShowMode, SetFromThePageSavedAnnouncedAndKeptAcrossARestart) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("show-mode");
  studio.start(studio.page_driver_env());
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto answered = studio.run_page_script(kSetScript);
  ASSERT_TRUE(answered) << studio.log_text();
  EXPECT_EQ(sorted(*answered),
            sorted(R"({"before":{"mode":"solo","switches":{"alerts":true,"powers":true,"director":true}},"party":"refused",)"
                   R"("set":)" + kPodcast + R"(,"levels":[],"heard":[)" + kPodcast + "]}"));
  EXPECT_EQ(read_all(studio.data_dir() / "show-mode.json"), R"({"mode":"podcast"})");
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;

  fs::remove(studio.home() / "page-answer.json");
  studio.start(studio.page_driver_env());
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const auto after = studio.run_page_script(kGetScript);
  ASSERT_TRUE(after) << studio.log_text();
  EXPECT_EQ(sorted(*after), sorted(kPodcast));
  ASSERT_TRUE(studio.terminate());
}

}  // namespace
