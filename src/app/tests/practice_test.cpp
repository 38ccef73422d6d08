// The practice show as the main window's page meets it in the running
// studio: switched on through `show_demo`, its invented audience's
// "practice://frame" events arrive in the page until it is switched off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "json/json.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;

// Collects the frames the page hears while the practice show runs, until
// three have come (a like comes every 1.5 s on average), then switches it
// off and listens on for 2 s more.
constexpr const char* kScript = R"(
const frames = [];
await zarnell.listen("practice://frame", ({ payload }) => frames.push(JSON.parse(payload)));
const before = await zarnell.invoke("show_demo");
const on = await zarnell.invoke("show_demo", { on: true });
const again = await zarnell.invoke("show_demo", { on: true });
const three = new Promise((resolve) => {
  const look = setInterval(() => { if (frames.length >= 3) { clearInterval(look); resolve(); } }, 50);
});
await three;
const off = await zarnell.invoke("show_demo", { on: false });
const state = await zarnell.invoke("show_demo", { on: null });
const heard = frames.length;
await new Promise((resolve) => setTimeout(resolve, 2000));
return { before, on, again, off, state, late: frames.length - heard, frames: frames.slice(0, 3) };
)";

const json::Value* member(const json::Value& value, std::string_view key) {
  const json::Object* object = value.if_object();
  return object ? object->find(key) : nullptr;
}

TEST(Practice, TheMainPageHearsTheInventedAudienceUntilItSwitchesItOff) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("practice");
  const auto page_answer = run_page_script(studio, kScript);
  ASSERT_TRUE(page_answer) << studio.log_text();
  const std::string& answered = *page_answer;
  const auto got = json::parse(answered);
  ASSERT_TRUE(got) << answered;
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"before", "false"}, {"on", "true"}, {"again", "true"}, {"off", "false"}, {"state", "false"}, {"late", "0"}}) {
    const json::Value* found = member(*got, key);
    ASSERT_TRUE(found) << key << " in " << answered;
    EXPECT_EQ(json::to_text(*found), value) << key << " in " << answered;
  }
  const json::Value* frames = member(*got, "frames");
  ASSERT_TRUE(frames && frames->if_array() && frames->if_array()->size() == 3) << answered;
  for (const json::Value& frame : *frames->if_array()) {
    const json::Value* event = member(frame, "event");
    const json::Value* data = member(frame, "data");
    ASSERT_TRUE(event && event->if_string() && data) << answered;
    EXPECT_EQ(member(*data, "type") ? json::to_text(*member(*data, "type")) : "", json::to_text(*event));
    const json::Value* user = member(*data, "user");
    ASSERT_TRUE(user && member(*user, "uniqueId") && member(*user, "id")) << answered;
    EXPECT_NE(json::to_text(*member(*user, "uniqueId")).find('-'), std::string::npos) << answered;
  }

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
