// The running rim light over a fake shell: applying settings, the keep set,
// panel edits, the name-to-id move, the display poll, closing, and the two
// page commands.
#include "rim/rim.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>

#include "base/files.hpp"
#include "json/json.hpp"
#include "lit_settings.hpp"
#include "rim/commands.hpp"
#include "test_support/temp_dir.hpp"

namespace rim {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

display_record::Display display(std::string name, std::string id, std::int32_t x = 0) {
  return {.name = std::move(name), .id = std::move(id), .x = x, .width = 1920, .height = 1080, .scale = 1};
}

// The shell as the rim light sees it: a settable display list, recorded
// events and drawn plans, and main-thread work queued until the test runs it.
class FakeShell {
 public:
  // The hooks hold this, so the shell must outlive the Rim; the tests keep the Rim in a local,
  // which goes before the fixture's shell. The poll can ask for displays and post work from its
  // own thread, so those hooks lock, while draw writes to plans without a lock and must stay on
  // the main thread.
  Hooks hooks() {
    return {.displays = [this] { return displays(); },
            .emit = [this](std::string_view event, std::string_view payload) {
              std::lock_guard lock(mutex_);
              events.emplace_back(std::string(event), std::string(payload));
            },
            .run_on_main = [this](std::function<void()> fn) {
              std::lock_guard lock(mutex_);
              posted_.push_back(std::move(fn));
              posted_changed_.notify_all();
              return true;
            },
            .draw = [this](const Plan& plan) { plans.push_back(plan); }};
  }
  std::vector<display_record::Display> displays() {
    std::lock_guard lock(mutex_);
    return displays_;
  }
  void set_displays(std::vector<display_record::Display> list) {
    std::lock_guard lock(mutex_);
    displays_ = std::move(list);
  }
  // Runs what was posted so far, as the main loop would.
  void run_posted() {
    // Taken out under the lock but run without it: a posted sync asks for displays(), which locks
    // the same mutex and would hang. Work posted meanwhile waits for the next run.
    std::deque<std::function<void()>> now;
    {
      std::lock_guard lock(mutex_);
      now.swap(posted_);
    }
    for (auto& fn : now) fn();
  }
  bool wait_for_post(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The check runs before the wait too, so work posted earlier counts; false means the limit
    // passed with nothing queued.
    return posted_changed_.wait_for(lock, limit, [this] { return !posted_.empty(); });
  }
  std::size_t posted() {
    std::lock_guard lock(mutex_);
    return posted_.size();
  }

  std::vector<std::pair<std::string, std::string>> events;
  std::vector<Plan> plans;  // main thread only

 private:
  std::mutex mutex_;
  std::condition_variable posted_changed_;
  std::deque<std::function<void()>> posted_;
  // Name and id are equal, so by default there is no entry to move from a name to an id.
  std::vector<display_record::Display> displays_{display("HDMI-1", "HDMI-1")};
};

using rim_test::lit;

class Service : public ::testing::Test {
 protected:
  // A period of an hour keeps the poll out of tests that aren't about it; posts then come only
  // from what the test does.
  std::shared_ptr<Rim> start_rim(std::chrono::milliseconds period = 1h) {
    return start(shell.hooks(), dir / "rim.json", period);
  }
  Settings stored(Rim& rim) {
    return rim.with([](const Inner& inner) { return inner.settings; });
  }
  std::set<std::string> keep(Rim& rim) {
    return rim.with([](const Inner& inner) { return inner.keep; });
  }

  test_support::TempDir dir;
  FakeShell shell;
};

TEST_F(Service, StartLoadsTheFileAndDraws) {
  ASSERT_TRUE(save(dir / "rim.json", lit("HDMI-1")));
  const auto rim = start_rim();
  EXPECT_EQ(stored(*rim), lit("HDMI-1"));
  // start() draws its first plan directly, without run_posted(), and announces nothing. The plan
  // counts in the other tests include this one.
  ASSERT_EQ(shell.plans.size(), 1u);
  ASSERT_EQ(shell.plans[0].screens.size(), 1u);
  EXPECT_EQ(shell.plans[0].screens[0].strips.size(), 4u);
  EXPECT_TRUE(shell.events.empty());
}

TEST_F(Service, ApplyWithoutSavingStoresAnnouncesAndDraws) {
  const auto rim = start_rim();
  Settings given = lit("HDMI-1");
  // Below the range, so it is raised to 2700 before it is stored, announced and drawn; the checks
  // below look for the corrected value in all three.
  given.shared.kelvin = 100;
  ASSERT_TRUE(apply(*rim, given, false, "main"));
  EXPECT_FALSE(fs::exists(dir / "rim.json"));
  Settings want = given;
  want.shared.kelvin = 2700;
  EXPECT_EQ(stored(*rim), want);
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].first, "rim://settings");
  EXPECT_EQ(shell.events[0].second, json::write(SettingsChanged{want, "main"}));
  shell.run_posted();
  ASSERT_EQ(shell.plans.size(), 2u);
  // Green 167 is that of 2700 kelvin at full brightness.
  EXPECT_EQ(shell.plans[1].screens.at(0).strips.at(0).green, 167);
}

TEST_F(Service, SaveFailureFailsTheCommandAfterApplying) {
  // With a file in the folder's place rim.json can't be written. The command reports that, yet the
  // settings are stored, announced and posted for drawing all the same: a failed save doesn't undo
  // them.
  std::ofstream(dir / "data") << "a file where the data folder should be";
  const auto rim = start(shell.hooks(), dir / "data" / "rim.json", 1h);
  const auto answer = rim_set(*rim, lit("HDMI-1"), true, "pop-setup");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().status, 0);
  EXPECT_EQ(answer.error().code, "rim_failed");
  EXPECT_FALSE(answer.error().message.empty());
  EXPECT_FALSE(answer.error().retry_after);
  EXPECT_EQ(stored(*rim), lit("HDMI-1"));
  ASSERT_EQ(shell.events.size(), 1u);
  shell.run_posted();
  ASSERT_EQ(shell.plans.size(), 2u);
  EXPECT_EQ(shell.plans[1].screens.size(), 1u) << "the lights change";
}

TEST_F(Service, RimSetSavesTheFile) {
  const auto rim = start_rim();
  EXPECT_TRUE(rim_set(*rim, lit("HDMI-1"), true, "main"));
  EXPECT_EQ(load(dir / "rim.json"), lit("HDMI-1"));
}

TEST(KeepSet, Updates) {
  Settings two_on = lit("a");
  two_on.screens["b"].on = true;
  Settings a_off = two_on;
  a_off.screens["a"].on = false;
  Settings a_gone = two_on;
  a_gone.screens.erase("a");
  Settings master_off = a_off;
  master_off.on = false;
  Settings hud_off = a_off;
  hud_off.hud = false;
  struct Case {
    const char* what;
    std::set<std::string> keep;
    Settings old_settings, new_settings;
    bool from_panel;
    std::set<std::string> want;
  };
  // A key joins the keep set only when its entry goes from on to off through the panel. Once kept
  // it stays as long as the entry is still off, even when the change comes from elsewhere, as in
  // the third case with from_panel false. It leaves when the entry is lit again or gone, when the
  // page switches the display off, or when the rim or the panels are switched off as a whole.
  const Case cases[] = {
      {"switched off from the panel", {}, two_on, a_off, true, {"a"}},
      {"switched off from the page", {"a"}, two_on, a_off, false, {}},
      {"still off from the panel", {"a"}, a_off, a_off, false, {"a"}},
      {"switched on again", {"a"}, a_off, two_on, true, {}},
      {"master switch off", {"a"}, a_off, master_off, true, {}},
      {"panels off", {"a"}, a_off, hud_off, true, {}},
      {"entry removed", {"a"}, a_off, a_gone, true, {}},
      {"key of no entry", {"x"}, two_on, two_on, true, {}},
  };
  for (const Case& c : cases) {
    // update_keep() changes the set in place, so each case works on a copy.
    std::set<std::string> keep = c.keep;
    update_keep(keep, c.old_settings, c.new_settings, c.from_panel);
    EXPECT_EQ(keep, c.want) << c.what;
  }
}

TEST_F(Service, PanelKeepsItsDisplayAfterSwitchingOff) {
  const auto rim = start_rim();
  ASSERT_TRUE(apply(*rim, lit("HDMI-1"), false, "main"));
  // Kind 0 sets the on switch. Coming from the panel it also puts HDMI-1 in the keep set, which is
  // why the plan below still has the display, with a panel and no strips.
  hud_edit(*rim, "HDMI-1", {.kind = 0, .on = false}, false);
  EXPECT_EQ(keep(*rim), std::set<std::string>{"HDMI-1"});
  shell.run_posted();
  const Plan& plan = shell.plans.back();
  ASSERT_EQ(plan.screens.size(), 1u);
  EXPECT_TRUE(plan.screens[0].strips.empty());
  EXPECT_TRUE(plan.screens[0].hud);
  EXPECT_EQ(shell.events.back().second.find(R"("from":"rim-hud")") != std::string::npos, true);
}

TEST_F(Service, PanelEditsTheLookItShows) {
  const auto rim = start_rim();
  // The same flag is on by default, so the panel of HDMI-1, which has no entry, edits the shared
  // look.
  Settings same = lit("other");
  same.shared.separate = true;
  ASSERT_TRUE(apply(*rim, same, false, "main"));
  hud_edit(*rim, "HDMI-1", {.kind = 1, .value = 30}, false);
  Settings now = stored(*rim);
  EXPECT_EQ(now.shared.brightness, 30);
  // A panel edit also writes the edges' own values, so with separate set the slider still has an
  // effect.
  EXPECT_EQ(now.shared.left.brightness, 30);
  EXPECT_FALSE(now.screens.contains("HDMI-1")) << "the shared look is edited";

  Settings own = same;
  own.same = false;
  // Built from the settings given at the start, so this also takes back the brightness edit above.
  ASSERT_TRUE(apply(*rim, own, false, "main"));
  // With same off the edit needs an entry for the display: one is made, left off, and only its
  // look changes.
  hud_edit(*rim, "HDMI-1", {.kind = 2, .value = 1}, false);
  now = stored(*rim);
  // Checked first, because the [] below would add a missing entry itself.
  ASSERT_TRUE(now.screens.contains("HDMI-1"));
  EXPECT_FALSE(now.screens["HDMI-1"].on);
  EXPECT_EQ(now.screens["HDMI-1"].look.kelvin, 2700) << "sanitized";
  EXPECT_EQ(now.shared.kelvin, 6500);
  hud_edit(*rim, "HDMI-1", {.kind = 3, .value = 70}, false);
  EXPECT_EQ(stored(*rim).screens["HDMI-1"].look.thickness, 70);
  EXPECT_EQ(stored(*rim).screens["HDMI-1"].look.top.thickness, 70);
  // The edits above passed false as their last argument and so weren't saved; closing saves by
  // itself.
  hud_close(*rim);
  EXPECT_FALSE(stored(*rim).hud);
  EXPECT_FALSE(load(dir / "rim.json").hud) << "closing the panel is saved";
}

TEST_F(Service, EntriesUnderANameMoveToTheId) {
  // HDMI-1 names one display, so its entry moves to EDID-A. DP-1 names two, and nothing tells
  // which of them the entry means. start() does the move and saves it right away, without an
  // event.
  shell.set_displays({display("HDMI-1", "EDID-A"), display("DP-1", "EDID-B", 1920), display("DP-1", "EDID-C", 3840)});
  Settings s = lit("HDMI-1");
  s.screens["DP-1"].on = true;
  ASSERT_TRUE(save(dir / "rim.json", s));
  const auto rim = start_rim();
  Settings want = lit("EDID-A");
  want.screens["DP-1"].on = true;
  EXPECT_EQ(stored(*rim), want) << "DP-1 names two displays and stays";
  EXPECT_EQ(load(dir / "rim.json"), want);
  EXPECT_TRUE(shell.events.empty());
}

TEST_F(Service, ChangedDisplayListBringsOneSync) {
  const auto rim = start_rim(20ms);
  ASSERT_EQ(shell.plans.size(), 1u);
  // Five poll periods pass here without a post.
  EXPECT_FALSE(shell.wait_for_post(100ms)) << "an unchanged list posts nothing";
  shell.set_displays({display("HDMI-1", "HDMI-1"), display("DP-1", "DP-1", 1920)});
  ASSERT_TRUE(shell.wait_for_post(2s));
  shell.run_posted();
  ASSERT_EQ(shell.plans.size(), 2u);
  EXPECT_EQ(rim->with([](const Inner& inner) { return inner.displays.size(); }), 2u);
  // The sync stores the list it drew with, so later polls find no difference; otherwise each of
  // them would post again.
  EXPECT_FALSE(shell.wait_for_post(100ms)) << "the synced list is the stored one";
}

TEST_F(Service, AfterStopNothingIsDrawn) {
  const auto rim = start_rim(20ms);
  rim->close();
  rim->join();
  // After close() and join() the settings are still stored, saved and announced; only the drawing
  // has stopped.
  EXPECT_TRUE(apply(*rim, lit("HDMI-1"), true, "main"));
  EXPECT_EQ(stored(*rim), lit("HDMI-1"));
  EXPECT_EQ(load(dir / "rim.json"), lit("HDMI-1"));
  EXPECT_EQ(shell.events.size(), 1u);
  shell.run_posted();
  EXPECT_EQ(shell.plans.size(), 1u) << "only the start's";
}

TEST_F(Service, ClosingWakesTheLongPoll) {
  const auto rim = start_rim(1h);
  const auto before = std::chrono::steady_clock::now();
  rim->close();
  rim->join();
  // If close() didn't wake the poll, join() would wait out the hour; 30 seconds leaves room for a
  // slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 30s);
}

TEST_F(Service, StateReportsTheDisplaysOfThisMoment) {
  const auto rim = start_rim();
  // The next poll is an hour away, so the Rim still holds the HDMI-1 list: the answer can have
  // DP-2 only by asking the displays hook itself.
  shell.set_displays({display("DP-2", "DP-2", -1920)});
  const json::Value answer = rim_state_answer(*rim);
  EXPECT_EQ(json::to_text(answer), json::write(RimState{Settings{}, {display("DP-2", "DP-2", -1920)}}));
  // The comparison above uses the project's JSON code on both sides; this one fixes the field
  // names and their order in the text.
  EXPECT_NE(json::to_text(answer).find(R"("displays":[{"name":"DP-2","id":"DP-2","x":-1920,)"), std::string::npos);
}

}  // namespace
}  // namespace rim
