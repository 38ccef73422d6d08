/*
 * Checks caption drawing on real frames, mostly by comparing bytes with a plain grey frame. The
 * fixtures supply a boxed style with a shadow and a view of two words per line, and times are
 * given relative to the last word's appearance. The fade test draws the same plan once at full
 * strength and once through render_in, then compares the two byte by byte.
 */
#include "caption_render/render.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace caption_render {
namespace {

// A large, realistic microsecond count, so that subtracting times is tested far from zero.
constexpr std::uint64_t kUpdatedAt = 1'700'000'000'000'000;
constexpr layout::Rect kPlace{54, 1190, 972, 269};
constexpr std::size_t kRow = std::size_t{kFrameWidth} * 4;

Style dark_box() {
  Style style;
  style.lines = 2;
  style.bg = true;
  style.bg_color = 0x99000000;
  style.shadow = true;
  return style;
}

// Two spoken and two translated words; the last comes in at kUpdatedAt + 30 ms.
CaptionView two_and_two() {
  CaptionView view;
  view.update(std::vector<WordIn>{{"Hello", 1}, {"everyone", 2}}, std::vector<WordIn>{{"Hola", 3}, {"todos", 4}},
              kUpdatedAt);
  return view;
}
constexpr std::uint64_t kLatest = kUpdatedAt + 30'000;

// A frame of one grey, so changes show against it.
std::vector<std::uint8_t> grey() { return std::vector<std::uint8_t>(kFrameBytes, 0x30); }

// The last part draws the same view with the same style into a full frame, which shows that the
// earlier frames stayed grey because of the guards and not because there was nothing to draw.
TEST(RenderIn, AFrameOfAnotherSizeOrAViewWithoutWordsStaysUntouched) {
  std::vector<std::uint8_t> small(1'000'000, 0x30);
  render_in(small, two_and_two(), kLatest, kPlace, dark_box());
  EXPECT_EQ(small, std::vector<std::uint8_t>(1'000'000, 0x30));

  std::vector<std::uint8_t> frame = grey();
  render_in(frame, CaptionView{}, kLatest, kPlace, dark_box());
  EXPECT_EQ(frame, grey());

  render_in(frame, two_and_two(), kLatest, kPlace, dark_box());
  EXPECT_NE(frame, grey()) << "the same view draws into a full frame";
}

TEST(RenderIn, At5300msEveryTouchedByteIsHalfWayAndNothingOutsideTheBandChanges) {
  const CaptionView view = two_and_two();
  const std::uint64_t now = kLatest + 5'300'000;
  // The fade starts after 5'000'000 us and lasts 600'000, so 300'000 us into it half the strength
  // is left.
  EXPECT_FLOAT_EQ(strength(now - kLatest), 0.5f);
  const Style style = dark_box();

  std::vector<std::uint8_t> full = grey();
  const auto plan = layout::layout(view, kPlace, style.lines, style.show, style);
  ASSERT_TRUE(plan && plan->spoken && plan->translated);
  draw_plan(full, view, now, *plan, style);
  std::vector<std::uint8_t> faded = grey();
  render_in(faded, view, now, kPlace, style);

  std::size_t touched = 0;
  for (std::size_t i = 0; i < kFrameBytes; ++i) {
    // A byte that full drawing leaves at the grey value must also keep it in the fade, since
    // blending two equal bytes gives the same byte.
    if (full[i] == 0x30) {
      ASSERT_EQ(faded[i], 0x30) << i;
      continue;
    }
    ++touched;
    const double half = 0x30 + (full[i] - 0x30) / 2.0;
    // One step of tolerance covers rounding, as half of an odd difference is not a whole byte
    // value.
    ASSERT_LE(std::abs(faded[i] - half), 1.0) << i;
  }
  // Without this floor the loop above would also pass if nothing had been drawn at all.
  EXPECT_GT(touched, 10'000u);

  // The band: half a block's height above the first and below the last.
  const std::size_t from = static_cast<std::size_t>(plan->spoken->box.y - plan->spoken->box.height / 2);
  const std::size_t to = static_cast<std::size_t>(plan->translated->box.y + plan->translated->box.height +
                                                  plan->translated->box.height / 2);
  for (std::size_t i = 0; i < kFrameBytes; ++i) {
    const std::size_t row = i / kRow;
    // The upper bound is exclusive, like the end of the rows render_in copies.
    if (row < from || row >= to) {
      ASSERT_EQ(faded[i], 0x30) << "row " << row;
    }
  }
}

TEST(RenderIn, FromThe5600thMillisecondNothingIsDrawn) {
  // The first value is the exact end of the fade, where the strength reaches zero and render_in
  // returns before drawing.
  for (const std::uint64_t idle : {5'600'000ull, 5'600'001ull, 60'000'000ull}) {
    std::vector<std::uint8_t> frame = grey();
    render_in(frame, two_and_two(), kLatest + idle, kPlace, dark_box());
    EXPECT_EQ(frame, grey()) << idle;
  }
  std::vector<std::uint8_t> frame = grey();
  // At this point 500'000 of the 600'000 us have passed, leaving a sixth of the strength, still
  // enough to change some bytes.
  render_in(frame, two_and_two(), kLatest + 5'500'000, kPlace, dark_box());
  EXPECT_NE(frame, grey()) << "still faintly there just before";
}

TEST(RenderIn, NoBackgroundNoShadowDrawsOnlyTheWords) {
  Style style = dark_box();
  style.bg = false;
  style.shadow = false;
  style.color = Rgb{0xFF, 0xCC, 0x00};
  std::vector<std::uint8_t> frame = grey();
  // Two seconds is within the still time, so this goes through the direct path without a copy or a
  // blend.
  render_in(frame, two_and_two(), kLatest + 2'000'000, kPlace, style);
  const auto plan = layout::layout(two_and_two(), kPlace, style.lines, style.show, style);
  ASSERT_TRUE(plan && plan->spoken);
  // The box's corner lies outside every word, so it keeps the grey.
  const std::size_t corner = static_cast<std::size_t>(plan->spoken->box.y) * kRow + 60 * 4;
  EXPECT_EQ(frame[corner], 0x30);
  EXPECT_NE(frame, grey());
}

TEST(Strength, HoldsForFiveSecondsThenFadesOverSixHundredMilliseconds) {
  EXPECT_EQ(strength(0), 1.0f);
  // The still time includes its last microsecond; a quarter of the fade, 150'000 us, then takes a
  // quarter of the strength.
  EXPECT_EQ(strength(5'000'000), 1.0f);
  EXPECT_FLOAT_EQ(strength(5'150'000), 0.75f);
  EXPECT_EQ(strength(5'600'000), 0.0f);
  EXPECT_EQ(strength(9'000'000), 0.0f);
}

}  // namespace
}  // namespace caption_render
