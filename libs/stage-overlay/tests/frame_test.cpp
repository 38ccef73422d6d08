/*
 * Checks the rules that turn an element's settings into what is drawn: text size, face, colour and
 * the name shown. A size starts from the element or from a share of its box, is scaled and capped,
 * and then snaps down to a ladder of fixed steps. Fitting to a width is a separate step that works
 * on a finished type.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "stage_overlay/caption.hpp"
#include "stage_overlay/frame.hpp"

namespace stage_overlay::elements {
namespace {

// A null scale leaves textScale unset, which differs from storing a null option.
model::Element element_sized(float size, json::Value text_scale = {}) {
  model::Element e;
  e.size = size;
  if (!text_scale.is_null()) e.opts.set("textScale", std::move(text_scale));
  return e;
}

TEST(TextRules, SizesSnapDownToTheLadder) {
  struct Case {
    float size;
    float drawn;
  };
  // Each rung here is 1.125 times the last: 8, 9, 10.125. So 8.99 drops to 8 and 10.2 to 10.125,
  // while a size already on a rung stays.
  for (const Case c : {Case{8, 8}, Case{9, 9}, Case{8.99f, 8}, Case{10.2f, 10.125f}}) {
    SCOPED_TRACE(c.size);
    EXPECT_FLOAT_EQ(text_size(element_sized(c.size), 0.5f, 100), c.drawn);
  }
  // Without its own size an element takes its kind's share of the box height.
  EXPECT_FLOAT_EQ(text_size(element_sized(0), 0.45f, 20), 9);
}

TEST(TextRules, TextScaleIsClampedAndCapped) {
  struct Case {
    const char* what;
    json::Value scale;
    float base;
    float h;
    float before_ladder;
  };
  const Case cases[] = {
      {"10 counts as 3", json::Value(10.0), 10, 100, 30},
      {"0.1 counts as 0.5", json::Value(0.1), 10, 100, 5},
      {"a whole number", json::Value(std::uint64_t{2}), 10, 100, 20},
      {"capped at the box height", json::Value(3.0), 50, 100, 100},
      {"capped at the base when that is taller", json::Value(3.0), 50, 20, 50},
      {"text is not a number", json::Value("2"), 10, 100, 10},
      {"not finite", json::Value(std::nan("")), 10, 100, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    model::Element e = element_sized(c.base);
    e.opts.set("textScale", c.scale);
    // The expected size goes through the same ladder, so these cases test only the clamp and the
    // cap. For example, 50 times 3 is 150, which a box of height 100 cuts to 100.
    EXPECT_FLOAT_EQ(text_size(e, 0.5f, c.h), caption::laddered(c.before_ladder));
  }
}

TEST(TextRules, FittingShrinksButNotBelowFiftyFivePercent) {
  const draw::Type type{draw::faces::FACES[0], 40};
  const float width = type.width("12,500");
  ASSERT_GT(width, 0);
  EXPECT_EQ(fitted_size(type, "12,500", width + 1), 40);
  // The size shrinks in proportion, 40 * 0.8 = 32. A tenth of the width would need size 4, but the
  // floor holds at 40 * 0.55 = 22, so the text may still overflow.
  EXPECT_FLOAT_EQ(fitted_size(type, "12,500", width * 0.8f), 32);
  EXPECT_FLOAT_EQ(fitted_size(type, "12,500", width * 0.1f), 22);
}

TEST(TextRules, FacesAndColours) {
  model::Element e;
  e.font = "Bebas Neue";
  EXPECT_EQ(&display_face(e), &draw::faces::FACES[1]);
  e.font = "bebas neue";
  EXPECT_EQ(&display_face(e), &draw::faces::FACES[0]);
  struct Case {
    const char* color;
    themes::Rgb seen;
  };
  for (const Case c : {Case{"#FFF", kWhite}, Case{"#10ff2D", {0x10, 0xff, 0x2d}}, Case{"", kWhite},
                       Case{"10ff2d", kWhite}}) {
    SCOPED_TRACE(c.color);
    e.color = c.color;
    EXPECT_EQ(text_color(e), c.seen);
  }
  e.color = "#FFF";
  // "#FFF" counts as no colour chosen, so the fallback wins even though text_color reads the same
  // string as white.
  EXPECT_EQ(color_or(e, kLeftTeamColor), kLeftTeamColor);
}

TEST(Shown, NameElseHandleElseNothing) {
  const model::Element plain;
  struct Case {
    const char* what;
    const char* name;
    const char* handle;
    std::optional<std::string> seen;
  };
  const Case cases[] = {
      {"the name", "Mira", "@mira", "Mira"},
      {"a blank name takes the handle with one at sign", "  ", "@@neo", "@neo"},
      {"a name the face cannot draw", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "neo", "@neo"},
      {"nothing to draw", "", "@@", std::nullopt},
      {"the name is cut to 64 characters", "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnop", "",
       "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leading at signs are stripped before one is put back, so "@@neo" becomes "@neo", while "@@"
    // leaves nothing and gives no text at all.
    EXPECT_EQ(shown(plain, c.name, c.handle), c.seen);
  }
}

}  // namespace
}  // namespace stage_overlay::elements
