// The show as the main window's page meets it in the running studio, with a
// Secret Service of its own (the test runs under tests/with_keyring.sh of the
// token store) and a loopback web service: no show while signed out; signed
// in with the "stage" lab, the director switch on and the mode solo, the show
// runs, publishes its live keys, refuses an event it cannot read, and a big
// gift fires the user's "Thunder" power and writes its takeover line into the
// data folder; the podcast mode and the director switch stop it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "json/json.hpp"
#include "json/path.hpp"
#include "web_studio.hpp"

namespace {

using namespace app_test;

// Shared by both page scripts: a refusal kept as its code or text, and a wait
// for a condition of at most 30 s that gives the condition's last value.
constexpr const char* kHelpers = R"(
const settle = (promise) =>
  promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error.code ?? error }));
const until = async (test) => {
  const end = Date.now() + 30000;
  for (;;) {
    const value = await test();
    if (value || Date.now() > end) return value;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
};
const running = async () => (await zarnell.invoke("show_switches")).director_running;
const showKeys = async () =>
  (await zarnell.invoke("trigger_list")).map((item) => item.id).filter((id) => id.startsWith("live:show:"));
const gift = { kind: "gift", user: "Ana", name: "Plain Gift", coins: 1000, count: 1, id: 424242 };
)";

constexpr const char* kStartScript = R"(
const states = [];
await zarnell.listen("power://state", ({ payload }) => states.push(payload));
await zarnell.invoke("power_save", { powers: [{ id: "thunder", name: "Thunder", kind: "clip", clip: "not-cached",
  sound: "thunder.mp3", ms: 4000, at: [0.5, 0.5], size: 0.6, entry: "none" }] });
const signedOut = {
  mode: (await zarnell.invoke("show_mode_set", { mode: "solo" })).mode,
  event: await zarnell.invoke("show_event", { ev: gift }),
  running: await running(),
};
await zarnell.invoke("auth_start", { email: "a@b.c" });
const verified = await zarnell.invoke("auth_verify", { email: "a@b.c", code: "123456" });
const mode = (await zarnell.invoke("show_mode_set", { mode: "solo" })).mode;
const started = await until(running);
const keys = await showKeys();
const unreadable = [];
for (const ev of [{ kind: "follow", user: "Ana" }, { kind: "gift", user: "Ana", name: "Rose", coins: 1 }, null])
  unreadable.push(await settle(zarnell.invoke("show_event", { ev })));
const accepted = await zarnell.invoke("show_event", { ev: gift });
const fired = await until(() => states.find((state) => state.playing));
return { signedOut, labs: verified.labs, mode, started, keys: keys.length > 0, firstKey: keys[0], unreadable, accepted,
         fired: fired ? fired.id : null };
)";

constexpr const char* kStopScript = R"(
const podcast = (await zarnell.invoke("show_mode_set", { mode: "podcast" })).mode;
const podcastStops = await until(async () => !(await running()));
const solo = (await zarnell.invoke("show_mode_set", { mode: "solo" })).mode;
const soloStarts = await until(running);
const director = await zarnell.invoke("show_switch_set", { name: "director", on: false });
const stopped = await until(async () => !(await running()));
return { podcast, podcastStops, solo, soloStarts, director: director.director, stopped,
         keysLeft: (await showKeys()).length, event: await zarnell.invoke("show_event", { ev: gift }) };
)";

std::optional<std::string> first_line(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  return line;
}

using ShowWeb = WebStudioTest;

TEST_F(ShowWeb, ASignedInStageAccountRunsTheShowFromThePage) {
  answer(fake, "/app/znq/v1/auth/email/verify", R"({"account":{"email":"a@b.c","labs":{"stage":true}}})");

  Studio studio("show-web");
  start_with_service(studio);
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();

  const std::string refused = "invalid args `ev` for command `show_event`: ";
  const auto started = studio.run_page_script(std::string(kHelpers) + kStartScript);
  ASSERT_TRUE(started) << studio.log_text();
  EXPECT_EQ(sorted(*started),
            sorted(R"({"signedOut":{"mode":"solo","event":false,"running":false},"labs":{"roomfx":false,"stage":true},)"
                   R"("mode":"solo","started":true,"keys":true,"firstKey":"live:show:drop","unreadable":[)"
                   R"({"rejected":")" + refused + R"(unknown variant `follow`, expected one of )"
                   R"(`gift`, `like`, `share`, `join`, `chat`, `battle_start`, `battle_score`, `battle_end`"},)"
                   R"({"rejected":")" + refused + R"(missing field `count`"},)"
                   R"({"rejected":")" + refused +
                   R"(invalid type: null, expected internally tagged enum ShowEventIn"}],)"
                   R"("accepted":true,"fired":"thunder"})"))
      << studio.log_text();

  // A few beats on, the big gift's takeover writes its video job line, private to the user.
  const fs::path jobs = studio.data_dir() / "show" / "video-jobs.jsonl";
  ASSERT_TRUE(wait_for([&] { return first_line(jobs).has_value() || !studio.running(); }, 60s)) << studio.log_text();
  const auto line = first_line(jobs);
  ASSERT_TRUE(line) << studio.log_text();
  const auto job = json::parse(*line);
  ASSERT_TRUE(job) << *line;
  const json::Value* kind = json::find(*job, {"kind"});
  const json::Value* user = json::find(*job, {"user"});
  EXPECT_EQ(kind ? json::to_text(*kind) : "absent", R"("takeover")") << *line;
  EXPECT_EQ(user ? json::to_text(*user) : "absent", R"("Ana")") << *line;
  EXPECT_EQ(fs::status(jobs).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  fs::remove(studio.home() / "page-answer.json");
  const auto stopped = studio.run_page_script(std::string(kHelpers) + kStopScript);
  ASSERT_TRUE(stopped) << studio.log_text();
  EXPECT_EQ(sorted(*stopped), sorted(R"({"podcast":"podcast","podcastStops":true,"solo":"solo","soloStarts":true,)"
                                     R"("director":false,"stopped":true,"keysLeft":0,"event":false})"))
      << studio.log_text();

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
