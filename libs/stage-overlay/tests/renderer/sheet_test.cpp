// The big-gift sheet: where its picture and card go, its colour, its buffer,
// that it is the same on any thread, and how it looks (a golden, and PNGs to
// look at).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <thread>

#include "overlay_fixture.hpp"
#include "renderer/sample_loader.hpp"
#include "stage_overlay/elements/score.hpp"
#include "stage_overlay/renderer.hpp"
#include "test_support/golden.hpp"

namespace stage_overlay {
namespace {

using Bytes = std::vector<std::uint8_t>;
// Draws the big-gift sheet, an image twice as high as it is wide with the gift's picture in the
// upper square and its card in the lower one. The tests go from the parts to the whole: first the
// places and the team colour as plain values, then complete sheets compared byte by byte.
// Comparing a changed sheet with a plain one shows which options reach the pixels and which are
// ignored. The helper below builds the layout, element and loader for each sheet, so a test names
// just what it varies.
constexpr std::uint32_t kSheet = 768;
constexpr std::uint32_t kSmall = 135;  // one unit a pixel: quick sheets for comparisons

// The gift has no time, so no moment of an animation enters into the sheet. Its avatar is a link
// the sample loader can answer.
model::Gift gift_of(double diamonds, model::Side side = model::Side::Left) {
  model::Gift g = testing::gift(diamonds, std::nullopt);
  g.side = side;
  g.avatar = "sample:5";
  g.handle = "@nova";
  return g;
}

model::Element big_gift_element() { return testing::element(model::Kind::BigGift, 0, 0, 1, 1); }

// The element goes in twice, as the layout's single element and as the one whose options are used,
// so both agree. Portraits are supplied at 128 pixels whatever the sheet's size.
Bytes sheet(const model::Gift& gift, const model::Element& element = big_gift_element(),
            std::uint32_t size = kSmall) {
  const auto layout = testing::layout(1080, 1920, {element});
  return render_big_gift_sheet(layout, element, gift, size, testing::sample_loader(128));
}

// Takes a span so that one half of a sheet can be checked without copying it.
bool blank(std::span<const std::uint8_t> pixels) {
  return std::ranges::all_of(pixels, [](std::uint8_t b) { return b == 0; });
}

class Sheet : public testing::FreshCaches {};

TEST(SheetPlaces, PictureFollowsTheDiamondsAndTheCardStaysInTheLowerSquare) {
  struct Case {
    double diamonds;
    float picture, card_y;
  };
  // At width 768 the lower square's middle is at 768 + 384 = 1152. A picture of 230 adds 0.44 *
  // 230 = 101.2, giving 1253.2. A picture of 768 would add 337.92 and give 1489.92, which is
  // beyond the limit of 1436.7 and is held there. NaN diamonds are treated like the smallest gift.
  const Case cases[] = {
      {500, 230, 1253.2f},      // 384 + 0.44 · 230 below the sheet's middle
      {100, 230, 1253.2f},      // 500 or less: the smallest picture
      {30000, 768, 1436.7f},    // held up by the bottom margin
      {100000, 768, 1436.7f},
      {std::numeric_limits<double>::quiet_NaN(), 230, 1253.2f},
  };
  for (const Case& c : cases) {
    const SheetPlaces at = sheet_places(kSheet, c.diamonds);
    SCOPED_TRACE(c.diamonds);
    EXPECT_EQ(at.picture, c.picture);
    EXPECT_EQ(at.card_w, 522);
    EXPECT_EQ(at.card_h, 123);
    // Places are given as middles: 384 is half the sheet's width for the picture and the card
    // alike.
    EXPECT_EQ(at.picture_x, 384);
    EXPECT_EQ(at.picture_y, 384);
    EXPECT_EQ(at.card_x, 384);
    EXPECT_NEAR(at.card_y, c.card_y, 0.01f);
  }
  // big_gift_size gives a share of the sheet's width, which is rounded to whole pixels.
  EXPECT_EQ(sheet_places(kSheet, 5000).picture, std::round(big_gift::big_gift_size(5000) * 768));
  EXPECT_EQ(sheet_places(1, 0).picture, 1);  // never below one pixel
}

TEST(SheetColour, TheGiftsSideOptionWhenItIsAColourElseTheTeamColour) {
  // Blue is the default for the right side and pink for the left. Green stands for an option that
  // was accepted.
  constexpr themes::Rgb blue{0x2f, 0x7b, 0xff}, pink{0xff, 0x2d, 0x6f}, green{0, 255, 0};
  struct Case {
    const char* what;
    const char* key;
    json::Value value;
    model::Side side;
    themes::Rgb colour;
  };
  // An option counts if it belongs to the gift's own side and holds a hex colour, in either case.
  // A number, a colour name or the other side's option leaves the default in place.
  const Case cases[] = {
      {"left colour on a right gift", "leftColor", json::Value("#00ff00"), model::Side::Right, blue},
      {"right colour", "rightColor", json::Value("#00ff00"), model::Side::Right, green},
      {"right colour, upper case", "rightColor", json::Value("#00FF00"), model::Side::Right, green},
      {"a number", "rightColor", json::Value(5), model::Side::Right, blue},
      {"a colour name", "rightColor", json::Value("green"), model::Side::Right, blue},
      {"an empty text", "rightColor", json::Value(""), model::Side::Right, blue},
      {"left colour", "leftColor", json::Value("#00ff00"), model::Side::Left, green},
      {"right colour on a left gift", "rightColor", json::Value("#00ff00"), model::Side::Left, pink},
  };
  for (const Case& c : cases) {
    model::Element e = big_gift_element();
    e.opts.set(c.key, c.value);
    EXPECT_EQ(elements::team_color(e, c.side), c.colour) << c.what;
  }
  EXPECT_EQ(elements::team_color(big_gift_element(), model::Side::Right), blue);
  EXPECT_EQ(elements::team_color(big_gift_element(), model::Side::Left), pink);
}

TEST_F(Sheet, TheSideColourReachesTheCard) {
  model::Element green_right = big_gift_element(), green_left = big_gift_element();
  green_right.opts.set("rightColor", json::Value("#00ff00"));
  green_left.opts.set("leftColor", json::Value("#00ff00"));
  const Bytes plain = sheet(gift_of(800, model::Side::Right));
  EXPECT_NE(sheet(gift_of(800, model::Side::Right), green_right), plain);
  // With the same colour, a left and a right gift give identical sheets, so the side has no effect
  // beyond choosing the colour.
  EXPECT_EQ(sheet(gift_of(800, model::Side::Right), green_right), sheet(gift_of(800, model::Side::Left), green_left));
  EXPECT_EQ(sheet(gift_of(800, model::Side::Right), green_left), plain);
  // Values that are no colour must give the very same sheet as no option at all, not merely a
  // valid one.
  for (const json::Value& not_a_colour : {json::Value(5), json::Value("green")}) {
    model::Element e = big_gift_element();
    e.opts.set("rightColor", not_a_colour);
    EXPECT_EQ(sheet(gift_of(800, model::Side::Right), e), plain);
  }
}

TEST_F(Sheet, ScaleOptionsOfTheElementPlayNoPart) {
  model::Element scaled = big_gift_element();
  scaled.opts.set("picScale", json::Value(3));
  scaled.opts.set("textScale", json::Value(2));
  // Factors of 3 and 2 would be plain to see, so equal bytes mean the sheet's size alone decides
  // the scale.
  EXPECT_EQ(sheet(gift_of(800), scaled), sheet(gift_of(800)));
}

TEST_F(Sheet, BufferSizes) {
  const Bytes full = sheet(gift_of(800), big_gift_element(), kSheet);
  EXPECT_EQ(full.size(), 4'718'592u);  // 768 × 1536 × 4
  EXPECT_FALSE(blank(full));
  // A size of 0 is answered with an empty buffer rather than an error, as is a size too large to
  // allocate.
  EXPECT_TRUE(sheet(gift_of(800), big_gift_element(), 0).empty());
  // size · size · 8 does not fit in 64 bits: refused before allocating.
  EXPECT_TRUE(sheet(gift_of(800), big_gift_element(), std::numeric_limits<std::uint32_t>::max()).empty());
}

TEST_F(Sheet, DrawnWhateverTheGiftsThreshold) {
  model::Gift below = gift_of(100);
  // Puts the gift's own threshold far above its 100 diamonds. The sheet is drawn all the same and
  // equals the one of a gift left with its usual threshold.
  below.big_from = 5000;
  const Bytes drawn = sheet(below);
  // Rows are stored from the top, so the first half of the bytes is the upper square and the last
  // half the lower one.
  EXPECT_FALSE(blank(std::span(drawn).first(drawn.size() / 2)));  // the picture
  EXPECT_FALSE(blank(std::span(drawn).last(drawn.size() / 2)));   // the card
  EXPECT_EQ(drawn, sheet(gift_of(100)));
}

TEST_F(Sheet, WithoutALastGiftTheCardLeavesTheSheetAlone) {
  // Two squares of four bytes a pixel make the factor 8. The sevens would show a clearing as well
  // as a painting.
  Bytes pixels(std::size_t{kSmall} * kSmall * 8, 7);
  draw::Surface surface(pixels, kSmall, 2 * kSmall, themes::theme_of(testing::layout(kSmall, kSmall, {})));
  // The first call has a battle without a last gift and the second no battle at all; both must
  // return without drawing.
  sheet_card(surface, big_gift_element(), FrameInputs{testing::sample_loader(), model::BattleState{}, 0, {}, true});
  sheet_card(surface, big_gift_element(), FrameInputs{testing::sample_loader(), std::nullopt, 0, {}, true});
  EXPECT_TRUE(std::ranges::all_of(pixels, [](std::uint8_t b) { return b == 7; }));
}

TEST_F(Sheet, TwoThreadsAtOnceDrawWhatOneThreadDrawsInTurn) {
  const model::Gift left = gift_of(900), right = gift_of(20000, model::Side::Right);
  Bytes from_a, from_b;
  {
    // A jthread joins when it is destroyed, so the inner block ends after both have finished and
    // the results can be read below. Each thread writes to its own buffer.
    std::jthread a([&] { from_a = sheet(left, big_gift_element(), 270); });
    std::jthread b([&] { from_b = sheet(right, big_gift_element(), 270); });
  }
  // The same sheets are drawn again one after the other and must match byte for byte, so state
  // shared between threads may not affect the pixels.
  EXPECT_EQ(from_a, sheet(left, big_gift_element(), 270));
  EXPECT_EQ(from_b, sheet(right, big_gift_element(), 270));
  // The two gifts must look different, or a mix-up between the threads would go unnoticed.
  EXPECT_NE(from_a, from_b);
}

TEST_F(Sheet, Golden) {
  const Bytes pixels = sheet(gift_of(5000), big_gift_element(), kSheet);
  EXPECT_TRUE(test_support::matches_golden("big-gift-sheet", kSheet, 2 * kSheet, pixels));
}

// The sheet of a sample gift and the twelve sample portraits, for a person to open.
TEST_F(Sheet, WritesPicturesToLookAt) {
  const auto folder = testing::output_folder("renderer-pictures");
  const Bytes big = sheet(gift_of(5000), big_gift_element(), kSheet);
  testing::write_png(folder / "big-gift-sheet.png", kSheet, 2 * kSheet, big);
  for (unsigned n = 1; n <= sample::kSamples; ++n) {
    const std::string link = "sample:" + std::to_string(n);
    testing::write_png(folder / fmt::format("sample-{:02}.png", n), 256, 256, *sample::sample_photo(link, 256));
  }
  // A sample of the files is checked for more than 1000 bytes, which catches files that are
  // missing or nearly empty; how they look is left to the person opening them.
  for (const char* name : {"big-gift-sheet.png", "sample-01.png", "sample-12.png"})
    EXPECT_GT(std::filesystem::file_size(folder / name), 1000u) << name;
}

}  // namespace
}  // namespace stage_overlay
