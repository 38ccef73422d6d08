// The power keys as the streamer meets them in the running studio: xdotool
// presses Control+Shift+1 on the X display, the first power of the list fires
// once, a key held down fires once, Num Lock changes nothing, and the page
// hears "power://state". A shortcut another program holds is reported and the
// other keys still work.
// The test runs on an X display of its own (see CMakeLists.txt): on the shared
// one, the studio of another test may hold the keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/shortcuts.hpp"
#include "studio_process.hpp"

namespace {

using namespace app_test;

// Saves two card powers, then collects every power the page hears of until
// the second one fires (the test's last key); the test's own wait for the
// answer is the one that gives up on a hang.
constexpr const char* kScript = R"(
const states = [];
let secondFired;
const fired = new Promise((resolve) => { secondFired = resolve; });
await zarnell.listen("power://state", ({ payload }) => {
  states.push(payload);
  if (payload.id === "second") secondFired();
});
const card = (id, design) => ({ id, name: id, kind: "card", design, ms: 6000, at: [0.5, 0.5], size: 0.6, entry: "none" });
await zarnell.invoke("power_save", { powers: [card("first", "x2"), card("second", "x3")] });
await fired;
return states.filter((state) => state.playing).map((state) => state.id);
)";

int xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "xdotool");
  return run(std::move(args));
}

TEST(PowerKeys, ControlShiftOneFiresTheFirstPowerOnceAndTheHeldKeyOnce) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
  // Another program holds Control+Shift+8 before the studio starts.
  auto other = shell::GlobalShortcuts::open([](const shell::Shortcut&) {});
  ASSERT_TRUE(other) << other.error();
  ASSERT_TRUE((*other)->register_shortcut({shell::kControl | shell::kShift, "8"}));

  Studio studio("power-keys");
  studio.start(studio.page_driver_env());
  ASSERT_TRUE(studio.wait_started()) << studio.log_text();
  const fs::path answer = studio.home() / "page-answer.json";
  std::ofstream(studio.home() / "page-script.partial") << kScript;
  fs::rename(studio.home() / "page-script.partial", studio.home() / "page-script.js");

  // The page listens once its list is stored.
  ASSERT_TRUE(wait_for([&] { return read_all(studio.data_dir() / "stage.json").find(R"("second")") != std::string::npos; },
                       kHang))
      << studio.log_text();
  ASSERT_EQ(xdotool({"key", "ctrl+shift+1"}), 0);
  // Held past the server's repeat delay (660 ms by default).
  ASSERT_EQ(xdotool({"keydown", "ctrl+shift+1", "sleep", "0.8", "keyup", "ctrl+shift+1"}), 0);
  // Num Lock is no modifier: the key still fires with it on.
  ASSERT_EQ(xdotool({"key", "Num_Lock", "ctrl+shift+1", "Num_Lock"}), 0);
  ASSERT_EQ(xdotool({"key", "ctrl+alt+1", "ctrl+shift+9", "ctrl+shift+2"}), 0);

  ASSERT_TRUE(wait_for([&] { return fs::exists(answer) || !studio.running(); }, kHang)) << studio.log_text();
  EXPECT_EQ(read_all(answer), R"(["first","first","first","second"])") << studio.log_text();

  const std::string log = studio.log_text();
  EXPECT_NE(log.find("power key not taken: "), std::string::npos) << log;
  EXPECT_EQ(log.find("power keys off"), std::string::npos) << log;
  const std::optional<int> status = studio.terminate();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
}

}  // namespace
