// The panels: what each plan sends to their windows, and what the mouse does
// on them, against a recording backend and a rim light whose hooks record
// what it announces.
#include "rim/hud.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "recording_backend.hpp"
#include "rim_paint/hud_paint.hpp"

namespace rim::mac {
namespace {

using rim_paint::kNone;
namespace fs = std::filesystem;

// The panel's resting opacity in the text RecordingBackend writes: both go through fmt's "{}", so
// the expected "opacity 5 ..." lines match whatever value kDimmed has.
const std::string kDimmedText = fmt::format("{}", kDimmed);

std::string read_all(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Panel : public ::testing::Test {
 protected:
  // The backend moves into native, and recording keeps a plain pointer for reading its pictures;
  // that pointer is good only while native holds this backend. The Rim is built from an Inner
  // instead of through start(), and its run_on_main hook counts the work and drops it, so a
  // gesture's effect on the windows can only come from mouse() itself.
  void SetUp() override {
    auto backend = std::make_unique<RecordingBackend>(calls);
    recording = backend.get();
    native.backend = std::move(backend);
    fs::remove_all(dir);
    settings.on = true;
    settings.screens["a"].on = true;
    rim = std::make_shared<rim::Rim>(
        rim::Hooks{.emit = [this](std::string_view event, std::string_view payload) {
                     events.push_back(std::string(event) + " " + std::string(payload));
                   },
                   .run_on_main = [this](std::function<void()>) { return ++posted, true; }},
        rim::Inner{.path = dir / "rim.json", .settings = settings});
  }
  void TearDown() override { fs::remove_all(dir); }

  // Plans from the fixture's own settings, not from the rim's, with nothing kept. An edit handed
  // to the rim therefore doesn't show in the next plan() unless the test changes settings too.
  rim::Plan plan(double scale = 1) const {
    const display_record::Display display{.name = "a", .id = "a", .width = 1920, .height = 1080, .scale = scale, .primary = true};
    return rim::make_plan({display}, settings, {});
  }
  // The calls one sync makes.
  std::vector<std::string> sync_calls(const rim::Plan& p) {
    calls.clear();
    sync(native, nullptr, p);
    return calls;
  }
  // The calls of the panel only (strips left out).
  std::vector<std::string> panel_calls() const {
    std::vector<std::string> out;
    // The id is matched with its spaces, at the end ("raise 5") or in the middle ("picture 5
    // 354x30"), so window 5 doesn't pick up the lines of window 15.
    const std::string id = fmt::format(" {}", hud().window);
    for (const std::string& call : calls)
      if (call.ends_with(id) || call.find(id + " ") != std::string::npos) out.push_back(call);
    return out;
  }
  const HudWin& hud() const { return native.huds.at("a"); }

  // One gesture at panel point (x, y), handed over to the rim light.
  Act gesture(Gesture g, double x, double y) {
    // After this, calls holds only what mouse() sent; hand_over() gets the rim but not native, so
    // it adds no line.
    calls.clear();
    const Act act = mouse(native, hud().window, g, x, y);
    hand_over(*rim, act);
    return act;
  }
  rim::Settings current() { return rim->with([](const rim::Inner& inner) { return inner.settings; }); }

  // Declared before native because the backend inside native writes to it by reference, and
  // members are destroyed in reverse order.
  std::vector<std::string> calls;
  RecordingBackend* recording = nullptr;
  Native native;
  rim::Settings settings;
  std::shared_ptr<rim::Rim> rim;
  std::vector<std::string> events;
  int posted = 0;
  // The process id keeps test processes that run side by side out of each other's folder.
  const fs::path dir = fs::path(::testing::TempDir()) / ("rim-hud-" + std::to_string(::getpid()));
};

// The expected act of a slider on display "a": kind 1 is brightness, 2 kelvin, 3 thickness, and 0
// the on switch. final is false while the button is down and true on release, when the edit is
// saved.
Act edit(std::uint8_t kind, double value, bool final) {
  return {.kind = Act::Kind::Edit, .key = "a", .edit = {.kind = kind, .value = value}, .final = final};
}

TEST_F(Panel, FirstSyncMakesPaintsAndShowsTheDimmedPanelAfterTheStrips) {
  const auto made = sync_calls(plan());
  // Each of the four strips takes create, capture, colour and raise, 16 calls, and the panel adds
  // 5; the size must hold before end() - 5 is used below. The strips have windows 1 to 4, so the
  // panel is 5. Its place is (1920 - 354) / 2 = 783 across and (66 - 30) / 2 = 18 down in the
  // 66-pixel strip.
  ASSERT_EQ(made.size(), 4u * 4 + 5) << ::testing::PrintToString(made);
  EXPECT_EQ(std::vector<std::string>(made.end() - 5, made.end()),
            (std::vector<std::string>{"panel 5 783,18,354,30", "picture 5 354x30", "opacity 5 " + kDimmedText,
                                      "raise 5", "raise 5"}))
      << "centred in the top strip; made after the strips, and raised again as every panel is after a new strip";
  const rim_paint::HudValues values{.brightness = 100, .kelvin = 6500, .thickness = 40, .on = true};
  EXPECT_EQ(recording->pictures.at(5), rim_paint::render_hud(rim_paint::HudLayout::make(1), values, kNone));
  EXPECT_EQ(sync_calls(plan()), std::vector<std::string>{}) << "the same plan again sends nothing";
}

TEST_F(Panel, ChangedValuesRepaintAndAMovedRectangleMovesTheWindow) {
  sync_calls(plan());
  settings.shared.kelvin = 3000;
  // The same edges at the same places: the strips only change colour, and with no strip created
  // the panel isn't raised.
  EXPECT_EQ(sync_calls(plan()),
            (std::vector<std::string>{"colour 1 255,177,110", "colour 2 255,177,110", "colour 3 255,177,110",
                                      "colour 4 255,177,110", "picture 5 354x30", "opacity 5 " + kDimmedText}));
  EXPECT_EQ(hud().shown.kelvin, 3000);
  // At scale 2 the panel is 708 x 60 pixels at x (1920 - 708) / 2 = 606 and y 8, the margin, since
  // centring would leave only (66 - 60) / 2 = 3. Windows are placed in points, half of that, while
  // the picture stays in pixels.
  sync_calls(plan(2));
  EXPECT_EQ(panel_calls(), (std::vector<std::string>{"frame 5 303,4,354,30", "picture 5 708x60",
                                                     "opacity 5 " + kDimmedText}));
  EXPECT_EQ(hud().layout.width, 708u);
}

TEST_F(Panel, StalePanelsCloseAndPanelsComeBackOnTopOfNewStrips) {
  sync_calls(plan());
  // Without the top strip the side strips reach up to 0 and the panel falls back to its margin.
  // Switching it on again therefore moves windows 3, 4 and 5 too, and the new strip is 6 because
  // the backend never reuses a number.
  settings.shared.top.on = false;
  sync_calls(plan());
  settings.shared.top.on = true;
  EXPECT_EQ(sync_calls(plan()),
            (std::vector<std::string>{"create 6 0,0,1920,66", "capture 6 false", "colour 6 255,254,250", "raise 6",
                                      "frame 3 0,66,66,948", "frame 4 1854,66,66,948", "frame 5 783,18,354,30",
                                      "picture 5 354x30", "opacity 5 " + kDimmedText, "raise 5"}))
      << "the panel moves back into the top strip, then comes to the front";
  settings.hud = false;
  EXPECT_EQ(sync_calls(plan()), std::vector<std::string>{"close 5"});
  EXPECT_TRUE(native.huds.empty());
  // The panel closed above comes back as a new window, 7.
  settings.hud = true;
  sync_calls(plan());
  calls.clear();
  close(native);
  EXPECT_EQ(calls.back(), "close 7") << "the panel closes after the strips";
  EXPECT_TRUE(native.huds.empty() && native.strips.empty());
}

// Gesture sequences on a lit scale-1 panel (kelvin 6500, brightness 100,
// thickness 40), each gesture with the act it must give.
TEST_F(Panel, GesturesGiveTheirActs) {
  // The point is in panel points and goes to mouse() directly, so no act here reaches the rim.
  struct Step {
    Gesture g;
    double x, y;
    Act act;
  };
  const Act nothing;
  const Act close{.kind = Act::Kind::Close};
  const Act toggle{.kind = Act::Kind::Edit, .key = "a", .edit = {.kind = 0, .on = false}, .final = true};
  // At scale 1 the kelvin track runs from 9000 at x 152 down to 2700 at 222, 90 kelvin a point: x
  // 160 gives 9000 - 8 * 90 = 8280. A press picks the control, and until the release only x
  // counts, held to the track's ends, even over another control or outside the panel. A move to
  // 187.04 is 3.6 kelvin, less than a step, so it gives no edit. A slider's release gives one even
  // when the value hasn't changed; the toggle and the close button act on the press.
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"click left of the brightness track", {{Gesture::Down, 30, 15, edit(1, 10, false)}, {Gesture::Up, 30, 15, edit(1, 10, true)}}},
      {"kelvin to the right end",
       {{Gesture::Down, 187, 15, edit(2, 5850, false)}, {Gesture::Moved, 260, 3, edit(2, 2700, false)},
        {Gesture::Up, 260, 3, edit(2, 2700, true)}}},
      {"kelvin to the left end",
       {{Gesture::Down, 160, 15, edit(2, 8280, false)}, {Gesture::Moved, 90, 29, edit(2, 9000, false)},
        {Gesture::Up, 90, 29, edit(2, 9000, true)}}},
      {"kelvin to the middle", {{Gesture::Down, 187, 15, edit(2, 5850, false)}, {Gesture::Up, 187, 15, edit(2, 5850, true)}}},
      {"thickness", {{Gesture::Down, 294, 15, edit(3, 60, false)}, {Gesture::Up, 294, 15, edit(3, 60, true)}}},
      {"release over the close button ends the drag",
       {{Gesture::Down, 187, 15, edit(2, 5850, false)}, {Gesture::Moved, 339, 15, edit(2, 2700, false)},
        {Gesture::Up, 339, 15, edit(2, 2700, true)}}},
      {"leaving during a drag changes nothing",
       {{Gesture::Down, 187, 15, edit(2, 5850, false)}, {Gesture::Exited, 400, 15, nothing},
        {Gesture::Moved, 222, 15, edit(2, 2700, false)}, {Gesture::Up, 222, 15, edit(2, 2700, true)}}},
      {"no edit while the slider has not moved a step",
       {{Gesture::Down, 187, 15, edit(2, 5850, false)}, {Gesture::Moved, 187.04, 20, nothing}}},
      {"toggle", {{Gesture::Down, 15, 15, toggle}, {Gesture::Up, 15, 15, nothing}}},
      {"close", {{Gesture::Down, 339, 15, close}}},
      {"no control", {{Gesture::Down, 2, 15, nothing}, {Gesture::Up, 2, 15, nothing}, {Gesture::Moved, 351, 15, nothing}}},
  };
  for (const auto& c : cases) {
    // A fresh native for each case, so no drag, hover or knob value carries over from the one
    // before.
    native = {};
    native.backend = std::make_unique<RecordingBackend>(calls);
    sync_calls(plan());
    for (const Step& step : c.steps)
      EXPECT_EQ(mouse(native, hud().window, step.g, step.x, step.y), step.act)
          << c.name << ": gesture " << int(step.g) << " at " << step.x << "," << step.y;
  }
}

TEST_F(Panel, PointsBecomePixelsAtTheDisplaysScale) {
  sync_calls(plan(2));
  // x 30 is pixel 60 in a layout twice as large, the same spot as at scale 1. The release at 187
  // lies on the kelvin slider, but the drag still belongs to brightness and stops at its maximum.
  EXPECT_EQ(gesture(Gesture::Down, 30, 15), edit(1, 10, false));
  EXPECT_EQ(gesture(Gesture::Up, 187, 15), edit(1, 100, true)) << "the brightness track ends at 122 points";
}

TEST_F(Panel, ReleaseSavesTheLastEditAndTheKnobFollowsAtOnce) {
  sync_calls(plan());
  gesture(Gesture::Down, 187, 15);
  EXPECT_EQ(current().shared.kelvin, 5850);
  EXPECT_FALSE(fs::exists(dir / "rim.json")) << "nothing saved during the drag";
  // The picture is already the new one although the posted sync never runs here: mouse() repaints
  // from the value it has just worked out. The kelvin slider is highlighted and the panel fully
  // opaque because the pointer is on it.
  const rim_paint::HudLayout layout = rim_paint::HudLayout::make(1);
  EXPECT_EQ(recording->pictures.at(5),
            rim_paint::render_hud(layout, {.brightness = 100, .kelvin = 5850, .thickness = 40, .on = true},
                                  rim_paint::kKelvin));
  EXPECT_EQ(panel_calls(), (std::vector<std::string>{"picture 5 354x30", "opacity 5 1"}));
  gesture(Gesture::Moved, 222, 15);
  gesture(Gesture::Up, 222, 15);
  EXPECT_EQ(current().shared.kelvin, 2700);
  EXPECT_NE(read_all(dir / "rim.json").find("\"kelvin\": 2700.0"), std::string::npos);
  EXPECT_NE(events.back().find(R"("from":"rim-hud")"), std::string::npos) << events.back();
  // Down, Moved and Up give one edit each, the Up too although its value is the Moved's.
  EXPECT_EQ(posted, 3) << "every edit has a sync posted, none run inside the gesture";
}

TEST_F(Panel, ToggleSendsItsEditAndRepaintsAtOnce) {
  sync_calls(plan());
  gesture(Gesture::Down, 15, 15);
  EXPECT_FALSE(current().screens.at("a").on);
  // The edit comes from the panel, which puts the switched-off display in the keep set; otherwise
  // the next plan would drop the display and its panel with it.
  EXPECT_TRUE(rim->with([](const rim::Inner& inner) { return inner.keep.contains("a"); })) << "the panel stays";
  EXPECT_TRUE(fs::exists(dir / "rim.json"));
  EXPECT_EQ(panel_calls(), (std::vector<std::string>{"picture 5 354x30", "opacity 5 " + kDimmedText}));
  // A press on the toggle leaves the panel dimmed with no control highlighted, where a press on a
  // slider brightens it.
  EXPECT_EQ(recording->pictures.at(5),
            rim_paint::render_hud(rim_paint::HudLayout::make(1),
                                  {.brightness = 100, .kelvin = 6500, .thickness = 40, .on = false}, kNone));
}

TEST_F(Panel, HoverBrightensAndLeavingDims) {
  sync_calls(plan());
  // The steps build on each other: a repaint comes only when the control under the pointer
  // changes. At x 2 the pointer is on the panel but on no control, which dims it just as leaving
  // does.
  const struct {
    Gesture g;
    double x;
    std::vector<std::string> calls;
  } steps[] = {
      {Gesture::Moved, 40, {"picture 5 354x30", "opacity 5 1"}},
      {Gesture::Moved, 45, {}},  // the same control: nothing to repaint
      {Gesture::Moved, 2, {"picture 5 354x30", "opacity 5 " + kDimmedText}},
      {Gesture::Moved, 339, {"picture 5 354x30", "opacity 5 1"}},
      {Gesture::Exited, 400, {"picture 5 354x30", "opacity 5 " + kDimmedText}},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(gesture(step.g, step.x, 15), Act{});
    EXPECT_EQ(calls, step.calls) << "at " << step.x;
  }
}

TEST_F(Panel, APlanDuringADragLeavesTheKnobAndTheFirstAfterMovesIt) {
  sync_calls(plan());
  gesture(Gesture::Down, 187, 15);
  // Settings changed elsewhere during the drag: the strips take the new colour, but the knob stays
  // at the dragged 5850 until the button is up.
  settings.shared.kelvin = 3000;
  sync_calls(plan());
  EXPECT_EQ(panel_calls(), std::vector<std::string>{});
  EXPECT_EQ(hud().shown.kelvin, 5850);
  gesture(Gesture::Up, 187, 15);
  sync_calls(plan());
  EXPECT_EQ(panel_calls(), (std::vector<std::string>{"picture 5 354x30", "opacity 5 1"}))
      << "still hovered over the kelvin slider";
  EXPECT_EQ(hud().shown.kelvin, 3000);
}

TEST_F(Panel, ADragSendsOneEditPerSliderStep) {
  sync_calls(plan());
  std::vector<double> values;
  // The brightness track covers 10 to 100 in 70 points, from 52 to 122, so a step is about 0.78
  // points or some 15 moves of 0.05. Moves within a step give an empty act, which leaves 91 edits
  // in order. The bound is a little over 122 because the added 0.05s don't sum up exactly.
  for (double x = 52; x <= 122.001; x += 0.05)
    if (const Act act = gesture(x == 52 ? Gesture::Down : Gesture::Moved, x, 15); act.kind == Act::Kind::Edit)
      values.push_back(act.edit.value);
  ASSERT_EQ(values.size(), 91u);
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], 10 + double(i));
}

TEST_F(Panel, GesturesOnAnUnknownWindowDoNothing) {
  sync_calls(plan());
  calls.clear();
  // On window 5 the same press would switch the display off.
  EXPECT_EQ(mouse(native, 99, Gesture::Down, 15, 15), Act{});
  EXPECT_TRUE(calls.empty());
}

}  // namespace
}  // namespace rim::mac
