// The display rules as pure functions: Xvfb shows one monitor, so the rules
// for several are tested here.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/write.hpp"
#include "renderer/window/displays.hpp"
#include "renderer/window/monitor_match.hpp"
#include "renderer/window/placement.hpp"

namespace renderer::window {
namespace {

// Gives each monitor 1920x1080 points and leaves the scale at its default, which the expected log
// lines show as 1. Tests that need another scale, or a monitor without a handle, change the
// returned value before passing it to make_display_list.
MonitorFacts facts(int handle, std::optional<std::string> name, double x, double y, bool primary = false) {
  MonitorFacts m;
  m.handle = handle;
  m.name = std::move(name);
  m.x = x;
  m.y = y;
  m.width = 1920;
  m.height = 1080;
  m.primary = primary;
  return m;
}

// An absent display and an empty string are different wishes: pick_display falls back the same way
// for both, but placement_changed tells them apart.
Monitor wanting(std::optional<std::string> display, bool fullscreen = false) {
  Monitor monitor;
  monitor.display = std::move(display);
  monitor.fullscreen = fullscreen;
  return monitor;
}

TEST(DisplayList, IdsFollowTheNamesInListOrder) {
  // The second "A" gets "#2" because ids must differ, while a nameless monitor is numbered by its
  // zero-based place, so the third becomes "display-2". Its name stays empty; only the id is made
  // up.
  const auto list = make_display_list({facts(0, "A", 0, 0), facts(1, "A", 1920, 0), facts(2, std::nullopt, 3840, 0)});
  ASSERT_EQ(list.entries.size(), 3u);
  EXPECT_EQ(list.entries[0].id, "A");
  EXPECT_EQ(list.entries[1].id, "A#2");
  EXPECT_EQ(list.entries[2].id, "display-2");
  EXPECT_EQ(list.entries[2].name, "");
  EXPECT_EQ(list.handles, (std::vector<MonitorHandle>{0, 1, 2}));
}

TEST(DisplayList, AMonitorWithoutHandleKeepsItsPlaceInTheNaming) {
  auto unreachable = facts(0, std::nullopt, 0, 0);
  unreachable.handle.reset();
  // The monitor without a handle is dropped from both entries and handles, but only after it has
  // been counted. The survivor therefore sits at index 0 and is still called "display-1".
  const auto list = make_display_list({unreachable, facts(7, std::nullopt, 1920, 0)});
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].id, "display-1");
  EXPECT_EQ(list.handles, std::vector<MonitorHandle>{7});
}

TEST(DisplayList, PositionsAndSizesArePointsTimesScale) {
  struct Case {
    // Each input is checked both as a position, which may be negative, and as a length, which
    // stops at 0.
    double points, scale;
    std::int32_t position;
    std::uint32_t length;
  };
  constexpr double kHuge = 1e12;
  // Halves round away from zero: 0.25 x 2 = 0.5 gives 1, and -0.25 x 2 = -0.5 gives -1 as a
  // position but 0 as a length. 1e12 fits neither integer type and must be held at the limits,
  // since converting an out-of-range double is undefined behaviour.
  for (const Case& c : {Case{-1440, 2.0, -2880, 0}, Case{-900, 1.0, -900, 0}, Case{1440, 2.0, 2880, 2880},
                        Case{0.25, 2.0, 1, 1}, Case{-0.25, 2.0, -1, 0}, Case{kHuge, 1.0, std::numeric_limits<std::int32_t>::max(),
                        std::numeric_limits<std::uint32_t>::max()}, Case{-kHuge, 1.0, std::numeric_limits<std::int32_t>::min(), 0}}) {
    EXPECT_EQ(physical_position(c.points, c.scale), c.position) << c.points << " x " << c.scale;
    EXPECT_EQ(physical_length(c.points, c.scale), c.length) << c.points << " x " << c.scale;
  }
  auto above = facts(1, "B", -1440, -900);
  above.scale = 2.0;
  // Copies the entry, because the list is a temporary that ends with this statement. B's own scale
  // applies to its origin as well as its size: -900 x 2 = -1800 and 1920 x 2 = 3840, whatever A's
  // scale is.
  const auto entry = make_display_list({facts(0, "A", 0, 0, true), above}).entries[1];
  EXPECT_EQ(entry.x, -2880);
  EXPECT_EQ(entry.y, -1800);
  EXPECT_EQ(entry.width, 3840u);
}

TEST(ChooseDisplay, WantedIdElsePrimaryElseFirst) {
  // The primary is placed second so that falling back to it (index 1) can't be mistaken for
  // falling back to the first entry (index 0).
  const auto two = make_display_list({facts(0, "A", 0, 0), facts(1, "B", 1920, 0, true)});
  const auto no_primary = make_display_list({facts(0, "A", 0, 0), facts(1, "B", 1920, 0)});
  struct Case {
    const char* what;
    // Held by reference, so the lists have to outlive the cases.
    const DisplayList& list;
    std::optional<std::string> wanted;
    std::optional<std::size_t> chosen;
  };
  const DisplayList empty;
  // "a" must miss "A" and land on the primary; a match that ignored case would give 0. Only an
  // empty list yields no choice at all.
  for (const Case& c : {Case{"present", two, "A", 0}, Case{"not connected", two, "C", 1}, Case{"empty id", two, "", 1},
                        Case{"absent, none primary", no_primary, std::nullopt, 0},
                        Case{"byte for byte", two, "a", 1}, Case{"no display", empty, "A", std::nullopt}}) {
    EXPECT_EQ(pick_display(c.list, wanting(c.wanted)), c.chosen) << c.what;
  }
}

TEST(ChooseDisplay, TheWantedLineShowsWantedConnectedAndChosen) {
  auto scaled = facts(1, "B", 1920, 0, true);
  // The line reports scaled values: 1920 x 1.5 = 2880 for both x and width, and 1080 x 1.5 = 1620
  // for the height.
  scaled.scale = 1.5;
  const auto list = make_display_list({facts(0, "A", 0, 0), scaled});
  EXPECT_EQ(wanted_line(list, wanting("gone", true), 1),
            R"(stage-display wanted "gone" fullscreen true connected ["A", "B"] chosen B at 2880,0 2880x1620 scale 1.5)");
  EXPECT_EQ(wanted_line(make_display_list({facts(0, "A", 0, 0)}), wanting(std::nullopt), 0),
            R"(stage-display wanted - fullscreen false connected ["A"] chosen A at 0,0 1920x1080 scale 1)");
  EXPECT_EQ(wanted_line(DisplayList{}, wanting("A"), std::nullopt),
            R"(stage-display wanted "A" fullscreen false connected [] chosen none)");
}

TEST(ChooseDisplay, TheResultLine) {
  // Id and name differ here to show that the result line prints the name. An empty name and an
  // absent position each become "-", and without a display the trailing "at" part is left out too.
  DisplayEntry on{"A#2", "A", 1920, 1080, 1.0, 1920, -40, false};
  EXPECT_EQ(result_line(Position{1920, -40}, {1280, 720}, on), "stage-display result window at 1920,-40 size 1280x720 on A at 1920,-40");
  on.name.clear();
  EXPECT_EQ(result_line(std::nullopt, {1920, 1080}, on), "stage-display result window at - size 1920x1080 on - at 1920,-40");
  EXPECT_EQ(result_line(std::nullopt, {1, 1}, std::nullopt), "stage-display result window at - size 1x1 on -");
}

TEST(SystemLog, LinesHoldingNulAreSkipped) {
  std::vector<std::string> written;
  const LogSink sink = [&](const std::string& text) { written.push_back(text); };
  write_log_line(sink, "stage-display wanted \"A\"");
  // The length is needed: built from the literal alone, the string would end at the NUL and hold
  // just "name with ", which would be written. The 18 bytes are 10 before the NUL, the NUL itself
  // and 7 after it.
  write_log_line(sink, std::string("name with \0 inside", 18));
  write_log_line(sink, "");
  EXPECT_EQ(written, (std::vector<std::string>{"stage-display wanted \"A\"", ""}));
}

TEST(DisplayListJson, KeysAscendingAndScaleWithAFraction) {
  auto retina = facts(0, "Built-in", -1440, 0, true);
  retina.scale = 2.0;
  auto odd = facts(1, std::nullopt, 0, 0);
  // JSON has no infinity, so the scale becomes null. Zero times infinity is NaN, yet the position
  // and size must still come out as 0.
  odd.scale = std::numeric_limits<double>::infinity();
  odd.width = odd.height = odd.x = odd.y = 0;
  const auto json = json::to_text(display_list_json(make_display_list({retina, odd})));
  EXPECT_EQ(json,
            R"({"displays":[{"height":2160,"id":"Built-in","name":"Built-in","primary":true,"scale":2.0,"width":3840,"x":-2880,"y":0},)"
            R"({"height":0,"id":"display-1","name":"","primary":false,"scale":null,"width":0,"x":0,"y":0}]})");
  EXPECT_EQ(json::to_text(display_list_json({})), R"({"displays":[]})");
}

TEST(MatchOutputs, SystemOrderNamesAndPrimaryWithTheLibraryHandleOfTheSameRectangle) {
  const std::vector<displays::Output> outputs{{"DP-2", 1920, 0, 2560, 1440, false, {}},
                                              {"HDMI-1", 0, 0, 1920, 1080, true, {}},
                                              {"", 0, 1080, 1024, 768, false, {}}};
  // The library lists them in another order and does not know the third.
  const std::vector<LibraryDisplay> library{{0, {0, 0}, {1920, 1080}}, {1, {1920, 0}, {2560, 1440}}};
  // Outputs are paired with library displays by equal origin and size, so DP-2 takes handle 1 and
  // HDMI-1 takes handle 0, in the order of the outputs. The third finds no partner, has no handle
  // and is dropped from the list.
  const auto list = make_display_list(match_outputs(outputs, library));
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.handles, (std::vector<MonitorHandle>{1, 0}));
  EXPECT_EQ(list.entries[0], (DisplayEntry{"DP-2", "DP-2", 2560, 1440, 1.0, 1920, 0, false}));
  EXPECT_EQ(list.entries[1], (DisplayEntry{"HDMI-1", "HDMI-1", 1920, 1080, 1.0, 0, 0, true}));
}

TEST(Placement, OnlyAChangedDisplayOrFlagMovesTheWindow) {
  struct Case {
    PlacedWindow placed;
    Monitor monitor;
    bool changed;
  };
  // The comparison is between the placed wish and the new one, not between the displays they lead
  // to. That is why going from "" to absent counts as a change.
  for (const Case& c : {Case{{"A", false}, wanting("A"), false}, Case{{"A", false}, wanting("A", true), true},
                        Case{{"A", true}, wanting("B", true), true}, Case{{std::nullopt, false}, wanting("A"), true},
                        Case{{"A", false}, wanting(std::nullopt), true},
                        Case{{std::nullopt, true}, wanting(std::nullopt, true), false},
                        Case{{"", false}, wanting(std::nullopt), true}}) {
    EXPECT_EQ(placement_changed(c.placed, c.monitor), c.changed)
        << c.placed.display.value_or("(absent)") << " " << c.placed.fullscreen << " -> "
        << c.monitor.display.value_or("(absent)") << " " << c.monitor.fullscreen;
  }
}

TEST(Placement, NewWindowAttributes) {
  // An origin away from 0,0 shows that a windowed start takes the display's corner as its
  // position.
  const ChosenDisplay chosen{3, {"B", "B", 1920, 1080, 1.0, -1920, 200, false}};
  const auto windowed = new_window_attributes(wanting("B"), chosen);
  EXPECT_EQ(windowed.title, "Zarnell Stage");
  EXPECT_EQ(windowed.inner_size, (Size{1280, 720}));
  EXPECT_EQ(windowed.position, (Position{-1920, 200}));
  EXPECT_FALSE(windowed.fullscreen);
  // In fullscreen the display is passed on as the monitor handle, and the position stays unset.
  const auto full = new_window_attributes(wanting("B", true), chosen);
  ASSERT_TRUE(full.fullscreen);
  EXPECT_EQ(full.fullscreen->monitor, 3);
  EXPECT_FALSE(full.position);
  // With no display to choose, the fullscreen wish is kept but names no monitor; a windowed start
  // then simply has no position.
  const auto nowhere = new_window_attributes(wanting("B", true), std::nullopt);
  ASSERT_TRUE(nowhere.fullscreen);
  EXPECT_FALSE(nowhere.fullscreen->monitor);
  EXPECT_FALSE(new_window_attributes(wanting("B"), std::nullopt).position);
}

}  // namespace
}  // namespace renderer::window
