// Gift powers and the show switches as the main window's page meets them in
// the running studio: the default list, saving a list into the stage
// document, firing a power that has only a sound, and the switch file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "json/json.hpp"
#include "page_answer.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;

// Every answer is kept, refusals included, and the events are waited for at
// most 10 s, so a fault shows in the answer instead of a missing one.
constexpr const char* kScript = R"(
const settle = (promise) => promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error }));
const states = [];
await zarnell.listen("power://state", ({ payload }) => states.push(payload));
const heard = (count) => new Promise((resolve) => {
  const started = Date.now();
  const look = setInterval(() => {
    if (states.length >= count || Date.now() - started > 10000) { clearInterval(look); resolve(); }
  }, 50);
});
const list = await settle(zarnell.invoke("power_list"));
const defaults = list.resolved ? list.resolved.map((power) => power.id) : list;
const card = await settle(zarnell.invoke("power_card", { design: "x2" }));
const saved = await settle(zarnell.invoke("power_save", { powers: [
  { id: "horn", name: " Horn ", kind: "clip", clip: "not-cached", sound: "horn.mp3", ms: 4000, at: [0.5, 0.5],
    size: 0.6, entry: "none" },
  { id: "bad id", name: "Bad", kind: "card", design: "x2", at: [0, 0], size: 1, entry: "none" },
] }));
const fired = await settle(zarnell.invoke("power_fire", { id: "horn" }));
const live = await settle(zarnell.invoke("power_live"));
const unknown = await settle(zarnell.invoke("power_fire", { id: "x2" }));
await heard(1);
const stopped = await settle(zarnell.invoke("power_stop"));
await heard(2);
const switched = await settle(zarnell.invoke("show_switch_set", { name: "powers", on: false }));
const wrong = await settle(zarnell.invoke("show_switch_set", { name: "Alerts", on: false }));
return {
  defaults, card: card.resolved ? card.resolved.slice(0, 22) : card, saved, fired, live, unknown, stopped, states,
  switched, wrong,
};
)";

TEST(Powers, TheMainPageSavesFiresAndSwitches) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("powers");
  const auto page_answer = run_page_script(studio, kScript);
  ASSERT_TRUE(page_answer) << studio.log_text();
  const std::string& answered = *page_answer;
  const auto got = json::parse(answered);
  ASSERT_TRUE(got) << answered;

  SCOPED_TRACE(answered);
  EXPECT_EQ(at(*got, {"defaults"}), R"(["x2","x3","glove","snipe","shield","fire"])");
  EXPECT_EQ(at(*got, {"card"}), R"("data:image/png;base64,")");
  const std::string horn =
      R"({"id":"horn","name":"Horn","kind":"clip","clip":"not-cached","sound":"horn.mp3","ms":4000,)"
      R"("at":[0.5,0.5],"size":0.6,"entry":"none"})";
  EXPECT_EQ(at(*got, {"saved", "resolved"}), sorted("[" + horn + "]"));
  EXPECT_EQ(at(*got, {"fired", "resolved"}), "null");
  EXPECT_EQ(at(*got, {"live", "resolved", "id"}), R"("horn")");
  EXPECT_EQ(at(*got, {"stopped", "resolved"}), "null");
  EXPECT_EQ(at(*got, {"unknown", "rejected"}), R"("unknown_power")");
  EXPECT_EQ(at(*got, {"states"}), sorted(R"([{"id":"horn","playing":true,"ends_ms":4000,"sound":"horn.mp3"},)"
                                         R"({"id":"horn","playing":false,"ends_ms":0,"sound":"horn.mp3"}])"));
  EXPECT_EQ(at(*got, {"switched", "resolved", "powers"}), "false");
  EXPECT_EQ(at(*got, {"wrong", "rejected"}), R"("no switch Alerts")");

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;

  // The list went into the stage document, the switch into its own file.
  const auto stage = json::parse(read_all(studio.data_dir() / "stage.json"));
  ASSERT_TRUE(stage);
  EXPECT_EQ(at(*stage, {"settings", "powers"}), sorted("[" + horn + "]"));
  EXPECT_EQ(read_all(studio.data_dir() / "show" / "switches.json"),
            R"({"alerts":true,"videos":true,"powers":false,"director":true})");
}

}  // namespace
