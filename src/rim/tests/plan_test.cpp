// The display plan: strips, colours and panels from settings, displays and
// the keep set.
#include "rim/plan.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "lit_settings.hpp"

namespace rim {
namespace {

using rim_paint::Edge;
using rim_paint::Strip;

// Name and id are the same here, and scale 2 is the default: many of the pixel sizes expected
// below count on it.
display_record::Display display(std::string id, std::int32_t x = 0, std::uint32_t w = 1920, std::uint32_t h = 1080,
                         double scale = 2, bool primary = false) {
  return {.name = id, .id = id, .x = x, .y = 0, .width = w, .height = h, .scale = scale, .primary = primary};
}

using rim_test::lit;

// Null when the plan has no strip on that edge, which is how the tests check that one is left out.
const Strip* strip_of(const ScreenPlan& plan, Edge edge) {
  for (const Strip& s : plan.strips)
    if (s.edge == edge) return &s;
  return nullptr;
}

TEST(Plan, ColoursFromTheLook) {
  struct Case {
    double kelvin, brightness;
    std::uint8_t r, g, b;
  };
  // At half brightness each channel is halved and a half rounds up: 255, 167 and 87 become 127.5,
  // 83.5 and 43.5, then 128, 84 and 44.
  for (const Case& c : {Case{6500, 100, 255, 254, 250}, Case{2700, 100, 255, 167, 87}, Case{2700, 50, 128, 84, 44},
                        Case{9000, 100, 210, 223, 255}}) {
    Settings s = lit("d");
    s.shared.kelvin = c.kelvin;
    s.shared.brightness = c.brightness;
    const Plan plan = make_plan({display("d")}, s, {});
    ASSERT_EQ(plan.screens.size(), 1u);
    ASSERT_EQ(plan.screens[0].strips.size(), 4u);
    for (const Strip& strip : plan.screens[0].strips)
      EXPECT_EQ((std::array{strip.red, strip.green, strip.blue}), (std::array{c.r, c.g, c.b})) << c.kelvin;
  }
}

TEST(Plan, StripThicknessAndPlaces) {
  struct Case {
    double thickness;
    std::uint32_t pixels;
  };
  // Thickness doesn't grow evenly: on a 1080-pixel side at scale 2 it goes from 6 pixels at 0 to
  // 410 at 100, but 40 gives only 66.
  for (const Case& c : {Case{40, 66}, Case{0, 6}, Case{100, 410}}) {
    Settings s = lit("d");
    s.shared.thickness = c.thickness;
    const Plan plan = make_plan({display("d", 100)}, s, {});
    ASSERT_EQ(plan.screens.size(), 1u);
    const auto& strips = plan.screens[0].strips;
    ASSERT_EQ(strips.size(), 4u);
    // Top and bottom take the full width and the sides fill what is left between them, so the
    // corners aren't covered twice: 1080 - 2 * 66 = 948. The strips come in the order top, bottom,
    // left, right, and their x values include the display's own 100.
    const std::uint32_t t = c.pixels, middle = 1080 - 2 * t;
    const std::int32_t ti = static_cast<std::int32_t>(t);
    EXPECT_EQ(strips[0], (Strip{100, 0, 1920, t, 255, 254, 250, Edge::Top})) << c.thickness;
    EXPECT_EQ(strips[1], (Strip{100, 1080 - ti, 1920, t, 255, 254, 250, Edge::Bottom})) << c.thickness;
    EXPECT_EQ(strips[2], (Strip{100, ti, t, middle, 255, 254, 250, Edge::Left})) << c.thickness;
    EXPECT_EQ(strips[3], (Strip{100 + 1920 - ti, ti, t, middle, 255, 254, 250, Edge::Right})) << c.thickness;
  }
}

TEST(Plan, SideStripsNeedRoomBetweenTopAndBottom) {
  Settings s = lit("d");
  s.shared.thickness = 100;
  // 10 pixels high at scale 2: top and bottom are each capped at half, 5 pixels.
  const Plan plan = make_plan({display("d", 0, 1920, 10, 2)}, s, {});
  ASSERT_EQ(plan.screens.size(), 1u);
  // Two strips of 5 leave 10 - 2 * 5 = 0 pixels between them, so no side strip is made at all, not
  // one of height 0.
  EXPECT_EQ(plan.screens[0].strips.size(), 2u);
  EXPECT_FALSE(strip_of(plan.screens[0], Edge::Left));
  EXPECT_FALSE(strip_of(plan.screens[0], Edge::Right));
}

TEST(Plan, SeparateEdgesAndEdgesOff) {
  Settings s = lit("d");
  // With separate set each edge uses its own values: only the top becomes 410 pixels thick and
  // half bright, and left stays at 66. With the bottom off the sides run to the display's lower
  // end, 1080 - 410 = 670 pixels.
  s.shared.separate = true;
  s.shared.top.thickness = 100;
  s.shared.top.brightness = 50;
  s.shared.bottom.on = false;
  const Plan plan = make_plan({display("d")}, s, {});
  const ScreenPlan& screen = plan.screens.at(0);
  ASSERT_EQ(screen.strips.size(), 3u);
  EXPECT_EQ(strip_of(screen, Edge::Top)->height, 410u);
  EXPECT_EQ(strip_of(screen, Edge::Top)->red, 128);
  EXPECT_EQ(strip_of(screen, Edge::Left)->height, 1080u - 410u);
  EXPECT_EQ(strip_of(screen, Edge::Left)->width, 66u);
}

TEST(Plan, PanelPlace) {
  // The panel is centred in the top strip but never closer to the display's edge than the margin:
  // (100 - 60) / 2 = 20, while (66 - 60) / 2 = 3 is raised to 8. Without a top strip the margin
  // alone counts.
  struct Case {
    bool top_on;
    double thickness;  // 49.36 % of a 1080-pixel side gives a 100-pixel strip
    std::int32_t offset;
  };
  // At scale 2 the panel is 708 x 60 pixels and the margin 8.
  for (const Case& c : {Case{true, 49.36, 20}, Case{true, 40, 8}, Case{false, 40, 8}}) {
    Settings s = lit("d");
    s.shared.thickness = c.thickness;
    s.shared.top.on = c.top_on;
    const Plan plan = make_plan({display("d")}, s, {});
    const ScreenPlan& screen = plan.screens.at(0);
    // Only with the top edge on is strips[0] the top strip.
    if (c.top_on) {
      EXPECT_EQ(screen.strips[0].height, c.offset == 20 ? 100u : 66u);
    }
    ASSERT_TRUE(screen.hud);
    EXPECT_EQ(screen.hud->rect, (PixelRect{(1920 - 708) / 2, c.offset, 708, 60})) << c.thickness << c.top_on;
    EXPECT_EQ(screen.hud->scale, 2);
    EXPECT_TRUE(screen.hud->on);
  }
}

TEST(Plan, PanelOnANarrowDisplay) {
  Settings s = lit("d");
  const Plan plan = make_plan({display("d", 50, 300, 1080, 1)}, s, {});
  const auto& hud = plan.screens.at(0).hud;
  ASSERT_TRUE(hud);
  // The 354-pixel panel is cut to the display's 300 and starts at its left end, 50; the height
  // stays 30 and y is the scale-1 margin of 4.
  EXPECT_EQ(hud->rect, (PixelRect{50, 4, 300, 30}));
}

TEST(Plan, ScaleThatIsNotUsableCountsAsOne) {
  // Heights are divided by the scale, so 0 or NaN would spoil main_height. Counted as 1 they give
  // 1080 / 1, a thinnest strip of 3 pixels where scale 2 has 6, and a 30-pixel panel.
  for (double scale : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
    Settings s = lit("d");
    s.shared.thickness = 0;
    const Plan plan = make_plan({display("d", 0, 1920, 1080, scale, true)}, s, {});
    ASSERT_EQ(plan.screens.size(), 1u);
    EXPECT_EQ(plan.screens[0].scale, 1.0);
    EXPECT_EQ(plan.screens[0].strips[0].height, 3u) << scale;
    EXPECT_EQ(plan.screens[0].hud->rect.height, 30u);
    EXPECT_EQ(plan.main_height, 1080.0);
  }
}

TEST(Plan, WhoGetsAPlan) {
  Settings off = lit("d");
  off.on = false;
  Settings entry_off = lit("d");
  entry_off.screens["d"].on = false;
  Settings no_hud = entry_off;
  no_hud.hud = false;
  // A display is planned when it is lit, or when it is kept and panels are on; the master switch
  // off overrides both. A kept display that isn't lit gets a panel and no strips.
  struct Case {
    const char* what;
    Settings settings;
    std::set<std::string> keep;
    bool planned, strips, panel;
  };
  const Case cases[] = {
      {"master switch off", off, {"d"}, false, false, false},
      {"entry off, not kept", entry_off, {}, false, false, false},
      {"entry off, kept", entry_off, {"d"}, true, false, true},
      {"entry off, kept, no panels", no_hud, {"d"}, false, false, false},
      {"no entry, kept", lit("other"), {"d"}, true, false, true},
      {"no entry", lit("other"), {}, false, false, false},
      {"lit", lit("d"), {}, true, true, true},
  };
  for (const Case& c : cases) {
    const Plan plan = make_plan({display("d")}, c.settings, c.keep);
    EXPECT_EQ(plan.capture, false);
    ASSERT_EQ(plan.screens.size(), c.planned ? 1u : 0u) << c.what;
    if (!c.planned) continue;
    EXPECT_EQ(!plan.screens[0].strips.empty(), c.strips) << c.what;
    EXPECT_EQ(plan.screens[0].hud.has_value(), c.panel) << c.what;
    if (c.panel) {
      // strips doubles as the expected switch position: a panel shows on exactly when its display
      // is lit.
      EXPECT_EQ(plan.screens[0].hud->on, c.strips) << c.what;
    }
  }
}

TEST(Plan, PerDisplayLooksAndTheMainHeight) {
  Settings s = lit("a");
  s.screens["b"].on = true;
  // With same off each display uses its own look: "a" has the default one, green 254, and "b" has
  // 167 halved to 84.
  s.same = false;
  s.capture = true;
  s.screens["b"].look.kelvin = 2700;
  s.screens["b"].look.brightness = 50;
  const Plan plan =
      make_plan({display("a", 0, 1920, 1080, 2), display("b", 1920, 3840, 2160, 1.5, true)}, s, {});
  ASSERT_EQ(plan.screens.size(), 2u);
  EXPECT_EQ(plan.screens[0].key, "a");
  EXPECT_EQ(plan.screens[0].strips[0].green, 254);
  EXPECT_EQ(plan.screens[1].strips[0].green, 84);
  EXPECT_EQ(plan.screens[1].hud->kelvin, 2700);
  EXPECT_EQ(plan.screens[1].frame, (PixelRect{1920, 0, 3840, 2160}));
  // Taken from the primary display, here the second in the list: 2160 / 1.5 points.
  EXPECT_EQ(plan.main_height, 1440.0);
  EXPECT_TRUE(plan.capture);
}

TEST(Plan, NoDisplays) {
  // Neither a lit nor a kept id makes a screen without a display, and without a primary one the
  // height is 0.
  const Plan plan = make_plan({}, lit("d"), {"d"});
  EXPECT_TRUE(plan.screens.empty());
  EXPECT_EQ(plan.main_height, 0.0);
}

}  // namespace
}  // namespace rim
