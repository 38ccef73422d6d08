/*
 * Checks the theme table and what is derived from it: lookup by id, the JSON style of a theme,
 * tints that mix a new theme from a base and one colour, and the restyling of a layout's elements.
 * Tinted themes are handed out by reference from a list that lives as long as the process, so some
 * tests compare addresses to show that a colour is made once. Ids must match in case. An unknown
 * id gives null, no style or false, except in theme_of, which falls back to glass.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/write.hpp"
#include "stage_overlay/themes.hpp"

namespace stage_overlay::themes {
namespace {

using model::Kind;

TEST(ThemeList, HoldsTheSeventeenThemesWithGlassFirst) {
  auto list = theme_list();
  ASSERT_EQ(list.size(), 17u);
  EXPECT_EQ(list[0].id, "glass");
  EXPECT_EQ(list[0].name, "Glass");
  EXPECT_EQ(list[16].id, "plain-slim");
  // The list and the lookup must agree: an entry that is listed but cannot be found, or is found
  // under another name, fails here.
  for (const ThemeName& entry : list) {
    const Theme* theme = theme_by_id(entry.id);
    ASSERT_NE(theme, nullptr) << entry.id;
    EXPECT_EQ(theme->name, entry.name);
  }
  EXPECT_EQ(theme_by_id("Glass"), nullptr);
  EXPECT_EQ(theme_by_id(""), nullptr);
}

TEST(ThemeStyle, WritesEveryKeyInOrderWithWidenedFloats) {
  auto style = theme_style("glass", std::nullopt);
  ASSERT_TRUE(style);
  std::vector<std::string> keys;
  // Keys are gathered in the order the object holds them, so a moved key fails as surely as a
  // missing one.
  for (const auto& member : *style->if_object()) keys.push_back(member.key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "id", "name", "left", "right", "accent", "ink", "barInk", "panelTop", "panelBottom",
                      "panelAlpha", "fillAlpha", "edge", "edgeAlpha", "edgeW", "shape", "round", "shadow", "glow",
                      "gloss", "flat", "outline", "outlineColor", "nameFont", "numberFont", "frost", "bare",
                      "teamInk", "plate", "count", "gifter", "photoBg"}));
  const std::string text = json::to_text(*style);
  // The float nearest 0.7 becomes 0.699999988079071 once widened to double, so writing the short
  // form 0.7 would fail. The comma in the searched text pins the last digit.
  EXPECT_NE(text.find(R"("shadow":0.699999988079071,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("left":[255,92,142],)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("fillAlpha":0.8600000143051147,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("shape":"round",)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("photoBg":[14,15,24]})"), std::string::npos) << text;
}

TEST(ThemeStyle, TintsAndRefusesUnknownIds) {
  EXPECT_FALSE(theme_style("nope", std::nullopt));
  auto tinted_style = theme_style("rave", "#FF3366");
  ASSERT_TRUE(tinted_style);
  // The tinted id is the base id plus the colour in lower case, whatever case the caller used.
  EXPECT_EQ(*tinted_style->if_object()->find("id"), json::Value("rave#ff3366"));
  auto ignored = theme_style("rave", "ff3366");
  EXPECT_EQ(*ignored->if_object()->find("id"), json::Value("rave"));
  EXPECT_EQ(*ignored->if_object()->find("shape"), json::Value("round"));
  EXPECT_EQ(*theme_style("cyber", std::nullopt)->if_object()->find("shape"), json::Value("chamfer"));
}

TEST(ParseHex, AcceptsOnlyHashAndSixDigits) {
  EXPECT_EQ(parse_hex("#FF0000"), (Rgb{255, 0, 0}));
  EXPECT_EQ(parse_hex("#0a0B0c"), (Rgb{10, 11, 12}));
  // Five and seven digits, a missing hash, a letter beyond f and a leading space are each refused;
  // nothing is trimmed or padded.
  for (const char* bad : {"#ff000", "ff0000", "#ff00000", "#gg0000", "", "#", " #ff0000"})
    EXPECT_FALSE(parse_hex(bad)) << bad;
}

TEST(Tinted, DerivesAccentInkPanelsAndEdge) {
  const Theme& glass = *theme_by_id("glass");
  // Black needs 60 % of the way to white (55 % gives grey 140, luma 0.549).
  EXPECT_EQ(tinted(glass, {0, 0, 0}).accent, (Rgb{0x99, 0x99, 0x99}));
  // White is already bright enough, so no step towards white is taken and the accent is the tint
  // itself.
  EXPECT_EQ(tinted(glass, {255, 255, 255}).accent, (Rgb{255, 255, 255}));

  // Held by reference for the address check at the end, so adding to the list must not move themes
  // already handed out. With k = 0.45 green and blue rise from 0 to 114.75, rounded to 115.
  const Theme& red = tinted(glass, {255, 0, 0});
  EXPECT_EQ(red.id, "glass#ff0000");
  EXPECT_EQ(red.name, "Glass");
  // The first twentieth towards white with luma >= 0.55 is k = 0.45 (k = 0.40
  // gives 0.527).
  EXPECT_EQ(red.accent, (Rgb{255, 115, 115}));
  // Green and blue: 255 - 0.1 x (255 - 115) = 241.
  EXPECT_EQ(red.ink, (Rgb{255, 241, 241}));                  // 10 % from white towards the accent
  // From 58, 62, 84: red is 58 + 0.3 x 197 = 117.1, green 62 x 0.7 = 43.4 and blue 84 x 0.7 =
  // 58.8, each rounded to the nearest whole number.
  EXPECT_EQ(red.panel_top, (Rgb{117, 43, 59}));             // #3A3E54 30 % towards red
  EXPECT_EQ(red.panel_bottom, (Rgb{62, 18, 28}));           // #141622 18 % towards red
  EXPECT_EQ(red.edge, (Rgb{255, 185, 185}));                // the accent halfway to white
  // The team colour and the frost setting come from the base unchanged; a tint does not recolour
  // the left side.
  EXPECT_EQ(red.left, glass.left);
  EXPECT_EQ(red.frost, glass.frost);
  EXPECT_EQ(&tinted(glass, {255, 0, 0}), &red);             // made once
}

TEST(ThemeOf, FallsBackToGlassAndAppliesValidTints) {
  model::OverlayLayout layout;
  EXPECT_EQ(theme_of(layout).id, "glass");
  layout.extra.set("theme", "no-such-theme");
  EXPECT_EQ(theme_of(layout).id, "glass");
  // A value of the wrong type counts as no theme at all and must not throw.
  layout.extra.set("theme", 5);
  EXPECT_EQ(theme_of(layout).id, "glass");
  layout.extra.set("theme", "cyber");
  EXPECT_EQ(theme_of(layout).id, "cyber");

  struct Case {
    json::Value tint;
    std::string id;
  };
  // The cases share one layout and overwrite its tint in turn. A bad tint costs only the tint: the
  // cyber theme stays and does not fall back to glass.
  for (const Case& c : std::vector<Case>{{"#ff0000", "cyber#ff0000"},
                                         {"#FF0000", "cyber#ff0000"},
                                         {"#ff000", "cyber"},
                                         {"ff0000", "cyber"},
                                         {json::Value(12), "cyber"}}) {
    layout.extra.set("tint", c.tint);
    EXPECT_EQ(theme_of(layout).id, c.id) << json::to_text(c.tint);
  }
  layout.extra.set("tint", "#FF0000");
  const Theme& upper = theme_of(layout);
  layout.extra.set("tint", "#ff0000");
  // Both spellings lead to one entry, so a change of case does not use up another place in the
  // limited list.
  EXPECT_EQ(&theme_of(layout), &upper);
}

// The tinted list is process-wide, so the limit is checked in a process of
// its own where no other test has tinted anything yet.
TEST(TintedDeathTest, SixtyFifthNewTintGivesTheBaseAndEarlierTintsStay) {
  // This style starts the test program afresh for the child, so tints made by earlier tests are
  // not in its list.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Blue values 0 to 63 fill the 64 places. A further colour, 200, must return the base object
  // itself, while the first and last tints (63 is 3f) are still found. The child reports through
  // its exit code, because failed expectations inside it would not reach the parent.
  EXPECT_EXIT(
      {
        const Theme& neon = *theme_by_id("neon");
        bool ok = true;
        for (int i = 0; i < 64; ++i)
          ok = ok && tinted(neon, {0, 0, static_cast<std::uint8_t>(i)}).id != "neon";
        ok = ok && &tinted(neon, {0, 0, 200}) == &neon;
        ok = ok && tinted(neon, {0, 0, 0}).id == "neon#000000";
        ok = ok && tinted(neon, {0, 0, 63}).id == "neon#00003f";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The font and colour are markers: an element still holding them afterwards was not restyled.
model::Element element(Kind kind, std::string id) {
  model::Element e;
  e.id = std::move(id);
  e.kind = kind;
  e.font = "Keep";
  e.color = "#010203";
  return e;
}

TEST(ApplyTheme, RestylesByKind) {
  model::OverlayLayout layout;
  layout.extra.set("tint", "#123456");
  layout.elements = {element(Kind::Score, "score"), element(Kind::Timer, "timer"), element(Kind::Gifts, "gifts"),
                     element(Kind::Ticker, "ticker"), element(Kind::Text, "text"), element(Kind::Image, "image")};
  ASSERT_TRUE(apply_theme(layout, "esports"));
  EXPECT_EQ(*layout.extra.find("theme"), json::Value("esports"));
  // Applying a theme records its id but keeps the user's tint.
  EXPECT_EQ(*layout.extra.find("tint"), json::Value("#123456"));

  const auto& score = layout.elements[0];
  EXPECT_EQ(score.font, "Bebas Neue");
  // The ink is plain white although the layout has a tint: the tint stays a setting of its own and
  // is not baked into the elements.
  EXPECT_EQ(score.color, "#ffffff");
  EXPECT_EQ(*score.opts.find("leftColor"), json::Value("#ff4628"));
  EXPECT_EQ(*score.opts.find("rightColor"), json::Value("#1ea0ff"));
  EXPECT_EQ(layout.elements[1].color, "#ffffff");
  // Timer and ticker take the ink but no side colours; those options go to score and gifts.
  EXPECT_FALSE(layout.elements[1].opts.contains("leftColor"));
  EXPECT_TRUE(layout.elements[2].opts.contains("leftColor"));
  EXPECT_FALSE(layout.elements[3].opts.contains("leftColor"));
  // Text and image elements keep their own look, and no option is added to them.
  for (std::size_t i : {4u, 5u}) {
    EXPECT_EQ(layout.elements[i].font, "Keep");
    EXPECT_EQ(layout.elements[i].color, "#010203");
    EXPECT_TRUE(layout.elements[i].opts.empty());
  }
}

TEST(ApplyTheme, TeamInkColoursMvpsBySide) {
  model::OverlayLayout layout;
  // The element without a side sits between the other two and must take the left team's colour, so
  // the default cannot come from its place in the list.
  layout.elements = {element(Kind::Mvps, "right"), element(Kind::Mvps, "none"), element(Kind::Mvps, "left")};
  layout.elements[0].opts.set("side", "right");
  layout.elements[2].opts.set("side", "left");
  ASSERT_TRUE(apply_theme(layout, "plain-team"));
  EXPECT_EQ(layout.elements[0].color, "#2896ff");
  EXPECT_EQ(layout.elements[1].color, "#ff3c78");
  EXPECT_EQ(layout.elements[2].color, "#ff3c78");
  EXPECT_EQ(layout.elements[0].font, "ZQ Pro");

  // Themes the same layout a second time: the earlier team colour has to be replaced, not taken
  // for a choice to keep.
  ASSERT_TRUE(apply_theme(layout, "glass"));  // no team ink: the ink colour
  EXPECT_EQ(layout.elements[0].color, "#ffffff");
}

TEST(ApplyTheme, UnknownIdLeavesTheLayoutAlone) {
  model::OverlayLayout layout;
  layout.elements = {element(Kind::Score, "score")};
  // The whole layout is compared with this copy, so the id has to be looked up before the theme
  // key or an element is written.
  const model::OverlayLayout before = layout;
  EXPECT_FALSE(apply_theme(layout, "Glass"));
  EXPECT_EQ(layout, before);
}

}  // namespace
}  // namespace stage_overlay::themes
