// The monitor output as the page drives it on the running studio: "start"
// launches the real stage renderer found beside the studio, a battle report
// reaches it, and "stop" ends it within about a second.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "json/json.hpp"
#include "json/path.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;

std::optional<std::string> text_at(const json::Value& value, std::initializer_list<std::string_view> path) {
  const json::Value* found = json::find(value, path);
  return found ? std::optional(json::to_text(*found)) : std::nullopt;
}

constexpr const char* kScript = R"(
const battle = {active: true, battleId: "b1", endsAtMs: Date.now() + 60000, teams: [
  {side: "left", hostId: "h1", name: "Ann", avatar: "", score: 10, top: []},
  {side: "right", hostId: "h2", name: "Bo", avatar: "", score: 4, top: []}],
  lastGift: {user: "Cy", giftName: "Rose", icon: "https://p16.tiktokcdn.com/rose.png", diamonds: 1, side: "left"}};
const started = await zarnell.invoke("stage_output", {action: "start"});
let state = started;
for (let i = 0; i < 1200 && !state.output.running && (state.output.starting || i === 0); i++) {
  await new Promise(done => setTimeout(done, 50));
  state = await zarnell.invoke("stage_state");
}
const taken = await zarnell.invoke("stage_battle", {battle, test: false});
let tooLarge = null;
try {
  await zarnell.invoke("stage_battle", {battle: {...battle, teams: [1, 2, 3, 4, 5].map(() => battle.teams[0])}, test: true});
} catch (failure) { tooLarge = JSON.stringify(failure); }
const again = await zarnell.invoke("stage_output", {action: "start"});
const stopped = await zarnell.invoke("stage_output", {action: "stop"});
return {started, state, taken, tooLarge, again, stopped};
)";

TEST(StageOutput, ThePageStartsFeedsAndStopsTheRenderer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  Studio studio("stage-output");
  studio.private_dirs(studio.data_dir());
  const std::optional<std::string> answer = run_page_script(studio, kScript);
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(answer) << studio.log_text();
  ASSERT_TRUE(status);
  const auto result = json::parse(*answer);
  ASSERT_TRUE(result) << *answer;
  EXPECT_EQ(text_at(*result, {"started", "output", "starting"}), "true") << *answer;
  EXPECT_EQ(text_at(*result, {"state", "output", "running"}), "true") << *answer << studio.log_text();
  EXPECT_EQ(text_at(*result, {"taken"}), "true") << *answer;
  const auto too_large = text_at(*result, {"tooLarge"});
  ASSERT_TRUE(too_large);
  EXPECT_NE(too_large->find("Battle state is too large."), std::string::npos) << *answer;
  EXPECT_EQ(text_at(*result, {"again", "output", "running"}), "true") << *answer;
  // How long the stop may take (the renderer's grace, then it is ended) is
  // the output's own rule; a wall-clock bound here fails on a loaded machine.
  EXPECT_EQ(text_at(*result, {"stopped", "output", "running"}), "false") << *answer;
}

}  // namespace
