// Layout with a measure of half the pixel size per byte, so that every
// rectangle can be worked out by hand: at line height 75 the text is 60 px
// and a byte 30 px wide; at 65 it is 26 px, at 55 22 px.
#include "caption_render/layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stage_overlay/caption.hpp"

namespace caption_render::layout {
namespace {

using Words = std::vector<std::string_view>;

// Counts bytes, spaces included, so a line of two four-letter words measures as nine bytes.
const Measure kHalfPerByte = [](std::string_view text, float size) {
  return static_cast<float>(text.size()) * size / 2;
};

// The result holds views of the same characters, so the text passed in must outlive it; the tests
// pass literals.
Words repeat(std::string_view word, std::size_t count) { return Words(count, word); }

// A 400-wide place: pad 17, words from x 117 to 483 (366 usable).
constexpr Rect kPlace{100, 500, 400, 400};

// The result lists the index of each line's first word. Two words with their space are 9 bytes,
// 270 px at line height 75, and a third would make 420, over the 366 available. At 65 three words
// take 14 * 26 = 364 px and just fit.
TEST(Layout, WrapStartsALineWhenTheNextWordWouldOverflow) {
  EXPECT_EQ(wrap(repeat("aaaa", 5), 75, kHalfPerByte, 366), (std::vector<std::size_t>{0, 2, 4}));
  EXPECT_EQ(wrap(repeat("aaaa", 5), 65, kHalfPerByte, 366), (std::vector<std::size_t>{0, 3}));
  EXPECT_EQ(wrap(Words{"a", std::string_view("wider-than-the-whole-line"), "b"}, 75, kHalfPerByte, 366),
            (std::vector<std::size_t>{0, 1, 2}))
      << "a word wider than the line stays alone";
  EXPECT_TRUE(wrap({}, 75, kHalfPerByte, 366).empty());
}

// Room is kept for two lines of each text: 2 * 51 and 2 * 45 with 6 px between them make 198,
// which leaves 1 px above and below in a place 200 high. The translated block therefore starts 108
// px under the spoken one even though the spoken text fills a single line.
TEST(Layout, BothLinesInAPlace200HighTakeSizes51And45) {
  const Rect place{54, 1190, 972, 200};
  const auto plan = plan_in(place, Words{"hi"}, Words{"hola"}, 2, kHalfPerByte);
  ASSERT_TRUE(plan && plan->spoken && plan->translated);
  EXPECT_EQ(plan->place, place);
  EXPECT_EQ(plan->spoken->size, 51u);
  EXPECT_EQ(plan->translated->size, 45u);
  EXPECT_EQ(plan->spoken->box.y, 1191);
  EXPECT_EQ(plan->translated->box.y, 1191 + 108);
  EXPECT_EQ(plan->spoken->box.height, 51) << "one line used of two";
  EXPECT_EQ(plan->spoken->rects[0].y, 1191);
  EXPECT_EQ(plan->translated->rects[0].y, 1299);
}

TEST(Layout, SpokenOnlyShrinksOneStepAtATimeThenDropsTheOldestWords) {
  // At 75 two words share a line, so five need three lines.
  auto plan = plan_in(kPlace, repeat("aaaa", 4), std::nullopt, 2, kHalfPerByte);
  ASSERT_TRUE(plan && plan->spoken);
  EXPECT_FALSE(plan->translated);
  EXPECT_EQ(plan->spoken->size, 75u);
  // The second word starts 5 bytes in, at 117 + 150 - 1 = 266, and is 122 wide, so the words end
  // at 388. The box spans that extent plus a pad on both sides, 305 px. Two lines of 75 centred in
  // 400 px put the top at 500 + 125 = 625.
  EXPECT_EQ(plan->spoken->box, (Rect{100, 625, 2 * 17 + 117 + 30 * 9 + 2 - 1 - 117, 150}));

  // At 65 three words share a line: five fit in two, 10 px lower to stay centred.
  plan = plan_in(kPlace, repeat("aaaa", 5), std::nullopt, 2, kHalfPerByte);
  ASSERT_TRUE(plan && plan->spoken);
  const Block& shrunk = *plan->spoken;
  EXPECT_EQ(shrunk.size, 65u);
  EXPECT_EQ(shrunk.skip, 0u);
  // Words are 4 * 26 + 2 = 106 px wide. Those after the first in a line start one pixel early,
  // while the first stays on the pad's edge at 117.
  const std::vector<Rect> rects = {
      {117, 635, 106, 65}, {117 + 130 - 1, 635, 106, 65}, {117 + 260 - 1, 635, 106, 65},
      {117, 700, 106, 65}, {117 + 130 - 1, 700, 106, 65},
  };
  EXPECT_EQ(shrunk.rects, rects);
  EXPECT_EQ(shrunk.box, (Rect{100, 635, 2 * 17 + (376 + 106) - 117, 130}));

  // Seven words need three lines even at 55: the oldest goes.
  plan = plan_in(kPlace, repeat("aaaa", 7), std::nullopt, 2, kHalfPerByte);
  ASSERT_TRUE(plan && plan->spoken);
  // At 55 a byte is 22 px, so three words take 308 px and four would take 418. Two lines hold six
  // words, hence one is skipped. The room is 110 px high, which puts its top at 645.
  EXPECT_EQ(plan->spoken->size, 55u);
  EXPECT_EQ(plan->spoken->skip, 1u);
  EXPECT_EQ(plan->spoken->rects.size(), 6u);
  EXPECT_EQ(plan->spoken->box.y, 625 + 20);
}

TEST(Layout, LinesAreClampedToOneToThree) {
  struct Case {
    std::uint32_t lines;
    std::uint32_t size;
    std::size_t skip;
    std::int32_t box_height;
  };
  // Five words need three lines at 75.
  for (const Case& c : {Case{0, 55, 2, 55}, Case{1, 55, 2, 55}, Case{3, 75, 0, 225}, Case{7, 75, 0, 225}}) {
    const auto plan = plan_in({100, 500, 400, 800}, repeat("aaaa", 5), std::nullopt, c.lines, kHalfPerByte);
    ASSERT_TRUE(plan && plan->spoken) << c.lines;
    EXPECT_EQ(plan->spoken->size, c.size) << c.lines;
    EXPECT_EQ(plan->spoken->skip, c.skip) << c.lines;
    EXPECT_EQ(plan->spoken->box.height, c.box_height) << c.lines;
  }
}

TEST(Layout, ThePadIsAnEighthOfTheWidthAtMost17) {
  // The division rounds down: 100 / 8 gives 12 and 60 / 8 gives 7, while 400 / 8 = 50 is capped at
  // 17. The box itself still starts at the place's left edge.
  for (const auto& [width, pad] : {std::pair{100, 12}, std::pair{400, 17}, std::pair{60, 7}}) {
    const auto plan = plan_in({40, 0, width, 400}, Words{"a"}, std::nullopt, 1, kHalfPerByte);
    ASSERT_TRUE(plan && plan->spoken);
    EXPECT_EQ(plan->spoken->rects[0].x, 40 + pad) << width;
    EXPECT_EQ(plan->spoken->box.x, 40) << width;
  }
}

TEST(Layout, AWordWiderThanTheLineIsCutAtTheRightEdge) {
  const auto plan = plan_in(kPlace, Words{"aa", "aaaaaaaaaaaaaaaaaaaa"}, std::nullopt, 2, kHalfPerByte);
  ASSERT_TRUE(plan && plan->spoken);
  ASSERT_EQ(plan->spoken->rects.size(), 2u);
  // Twenty bytes would need 600 px at this size. The rectangle stops at x 483 instead, the place's
  // right edge less the pad, so the box is exactly as wide as the place.
  EXPECT_EQ(plan->spoken->rects[1], (Rect{117, 700, 366, 75}));
  EXPECT_EQ(plan->spoken->box.width, 2 * 17 + 483 - 117);
}

TEST(Layout, AnEmptyListStillTakesItsRoomAnOmittedOneDoesNot) {
  const Rect place{0, 0, 400, 200};
  // An empty list produces no block but still reserves its two lines, so the spoken text keeps the
  // size and position it would have beside a translation. That way it does not jump when the first
  // translated word arrives.
  const auto both = plan_in(place, Words{"hi"}, Words{}, 2, kHalfPerByte);
  ASSERT_TRUE(both && both->spoken);
  EXPECT_FALSE(both->translated);
  EXPECT_EQ(both->spoken->size, 51u);
  EXPECT_EQ(both->spoken->box.y, 1);

  const auto alone = plan_in(place, Words{"hi"}, std::nullopt, 2, kHalfPerByte);
  ASSERT_TRUE(alone && alone->spoken);
  // With the second line omitted, two lines of 75 fit in the 200 px, and the 50 px left over are
  // split evenly above and below.
  EXPECT_EQ(alone->spoken->size, 75u);
  EXPECT_EQ(alone->spoken->box.y, 25);

  // Omitting both lists gives no plan at all, whereas two empty lists give a plan without blocks.
  // Callers have to check the plan and then each block.
  EXPECT_FALSE(plan_in(place, std::nullopt, std::nullopt, 2, kHalfPerByte));
  const auto nothing_yet = plan_in(place, Words{}, Words{}, 2, kHalfPerByte);
  ASSERT_TRUE(nothing_yet);
  EXPECT_FALSE(nothing_yet->spoken || nothing_yet->translated);
}

TEST(Layout, ShowPicksTheLines) {
  CaptionView view;
  view.update(std::vector<WordIn>{{"said", 1}}, std::vector<WordIn>{{"dicho", 2}}, 0);
  const Rect place{54, 1190, 972, 269};
  // A show value that names neither line, here 9, draws both, just as 0 does.
  for (const auto& [show, spoken, translated] :
       {std::tuple{std::uint8_t{0}, true, true}, std::tuple{kShowSpoken, true, false},
        std::tuple{kShowTranslated, false, true}, std::tuple{std::uint8_t{9}, true, true}}) {
    const auto plan = layout(view, place, 2, show, Style{});
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->spoken.has_value(), spoken) << int(show);
    EXPECT_EQ(plan->translated.has_value(), translated) << int(show);
  }
}

// The real faces: each word's rectangle is its measured width at 0.8 of the
// line height plus 2, placed after the measured words before it.
TEST(Layout, RealFacesMeasureAtFourFifthsOfTheLineHeight) {
  CaptionView view;
  view.update(std::vector<WordIn>{{"Thanks", 1}, {"for", 2}, {"the", 3}, {"gift,", 4}, {"Mia!", 5}},
              std::vector<WordIn>{{"Danke", 6}, {"Mia!", 7}}, 0);
  for (const char* font : {"", "Bebas Neue", "ZQ Pro"}) {
    Style style;
    style.font = font;
    const Rect place{54, 1190, 972, 269};
    const auto plan = layout(view, place, 2, 0, style);
    ASSERT_TRUE(plan && plan->spoken && plan->translated) << font;
    const Block& spoken = *plan->spoken;
    const float px = 0.8f * static_cast<float>(spoken.size);
    const auto width = [&](std::string_view text) {
      return stage_overlay::caption::text_width_in(text, font, px);
    };
    ASSERT_EQ(spoken.rects.size(), 5u) << font;
    EXPECT_EQ(spoken.rects[0].x, 54 + 17) << font;
    EXPECT_EQ(spoken.rects[0].width, static_cast<std::int32_t>(std::ceil(width("Thanks"))) + 2) << font;
    // Offsets come from measuring the whole text before the word, its trailing space included.
    // Adding up rounded word widths could drift from this by a pixel or more.
    EXPECT_EQ(spoken.rects[1].x, 54 + 17 + static_cast<std::int32_t>(std::floor(width("Thanks "))) - 1) << font;
    EXPECT_EQ(spoken.rects[2].x, 54 + 17 + static_cast<std::int32_t>(std::floor(width("Thanks for "))) - 1) << font;
    for (const Rect& r : spoken.rects) {
      EXPECT_GE(r.x, 54 + 17) << font;
      EXPECT_LE(r.x + r.width, 54 + 972 - 17) << font;
    }
  }
}

}  // namespace
}  // namespace caption_render::layout
