// Stage rules as a new user meets them in the running studio: the main
// window's page adds a scene as a camera source, saves a clip power whose
// clip is a real-size 1080 x 1920 file in the clips folder, saves a rule that
// answers a follow with that scene and that power, reads the rules back, and
// hands over a follow: the scene goes live and the clip power plays. A list
// or an event that cannot be read is refused with the reader's message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "json/json.hpp"
#include "page_answer.hpp"
#include "portrait_clip.hpp"
#include "studio_process.hpp"
#include "test_support/from_program.hpp"

namespace {

using namespace app_test;

constexpr const char* kScript = R"(
const settle = (promise) => promise.then((value) => ({ resolved: value }), (error) => ({ rejected: error }));
const switches = [];
const states = [];
await zarnell.listen("setup://sources", () => switches.push(true));
await zarnell.listen("power://state", ({ payload }) => states.push(payload));
const until = (done) => new Promise((resolve) => {
  const started = Date.now();
  const look = setInterval(() => {
    if (done() || Date.now() - started > 20000) { clearInterval(look); resolve(); }
  }, 50);
});
const added = await settle(zarnell.invoke("setup_scene_add", { scene: "cam2", name: "Cam 2" }));
const powers = await settle(zarnell.invoke("power_save", { powers: [
  { id: "wave", name: "Wave", kind: "clip", clip: "portrait-3s", ms: 3000, at: [0.5, 0.5], size: 1, entry: "none" },
] }));
const rule = { id: "hello", when: { kind: "follow", note: "ignored" }, power: { id: "wave" },
               scene: { id: "cam2", transition: "fade", ms: 800 } };
const saved = await settle(zarnell.invoke("stage_rules_set", { rules: [rule] }));
const read = await settle(zarnell.invoke("stage_rules_get"));
const unreadable = await settle(zarnell.invoke("stage_rules_set", { rules: [rule, { id: "x", when: null }] }));
const badEvent = await settle(zarnell.invoke("stage_event", { event: { kind: "Follow" } }));
const before = switches.length;
const fired = await settle(zarnell.invoke("stage_event", { event: { kind: "follow" } }));
await until(() => switches.length > before && states.some((state) => state.playing));
const setup = await settle(zarnell.invoke("setup_state"));
const quiet = await settle(zarnell.invoke("stage_event", { event: { kind: "follow" }, rules: false }));
return {
  added, powers, saved, read, unreadable, badEvent, fired, quiet,
  switched: switches.length > before,
  live: setup.resolved ? setup.resolved.live : setup,
  playing: states.filter((state) => state.playing).map((state) => state.id),
};
)";

TEST(StageRules, SavedFromThePageAFollowSwitchesTheSceneAndPlaysThePower) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("stage-rules");
  studio.add_clip(fs::path(test_support::from_program(ZZ_CLIP_FIXTURES)) / kPortraitClip);
  studio.start(studio.page_driver_env());
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  // A power fired by a rule plays only into a camera that is on: the follow
  // waits until the camera daemon, started with the studio, took the sink.
  ASSERT_TRUE(wait_for([&] { return studio.log_text().find("camera-host: open device=") != std::string::npos; }, 30s))
      << studio.log_text();
  const auto page_answer = studio.run_page_script(kScript);
  ASSERT_TRUE(page_answer) << studio.log_text();
  const auto got = json::parse(*page_answer);
  ASSERT_TRUE(got) << *page_answer;
  SCOPED_TRACE(*page_answer);

  const std::string rule = R"({"id":"hello","on":true,"when":{"kind":"follow"},"power":{"id":"wave"},)"
                           R"("scene":{"id":"cam2","transition":"fade","ms":800},"cooldownMs":3000})";
  EXPECT_EQ(at(*got, {"added", "resolved"}), R"("scene:cam2")");
  EXPECT_NE(at(*got, {"powers", "resolved"}), "absent");
  EXPECT_EQ(at(*got, {"saved", "resolved"}), "null");
  EXPECT_EQ(at(*got, {"read", "resolved"}), sorted("[" + rule + "]"));
  EXPECT_EQ(at(*got, {"unreadable", "rejected"}),
            R"("invalid args `rules` for command `stage_rules_set`: invalid type: null, expected internally tagged enum When")");
  EXPECT_EQ(at(*got, {"badEvent", "rejected"}),
            R"("invalid args `event` for command `stage_event`: unknown variant `Follow`, expected one of `gift`, )"
            R"(`follow`, `share`, `like`, `chat`, `battle_win`, `battle_lose`, `stage`, `section`, `track_change`, )"
            R"(`bar`, `hands`")");
  EXPECT_EQ(at(*got, {"fired", "resolved"}),
            sorted(R"({"rule":"hello","cue":null,"power":"wave","scene":{"id":"cam2","transition":"fade","ms":800}})"));
  EXPECT_EQ(at(*got, {"quiet", "resolved"}), "null");
  EXPECT_EQ(at(*got, {"switched"}), "true");
  EXPECT_EQ(at(*got, {"live"}), R"("scene:cam2")");
  EXPECT_EQ(at(*got, {"playing"}), R"(["wave"])");

  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  // The list as saved, without what the rule reader ignores; the refused list left it alone.
  const auto stage = json::parse(read_all(studio.data_dir() / "stage.json"));
  ASSERT_TRUE(stage);
  EXPECT_EQ(at(*stage, {"settings", "stageRules"}), sorted("[" + rule + "]"));
}

}  // namespace
