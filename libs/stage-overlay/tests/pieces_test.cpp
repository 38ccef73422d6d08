// The avatar, credit card and worth pieces: their geometry as numbers, and
// goldens where the rasterizer anti-aliases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw_fixture.hpp"
#include "stage_overlay/caption.hpp"
#include "stage_overlay/elements/pieces.hpp"
#include "test_support/golden.hpp"

namespace stage_overlay::elements {
namespace {

using draw::testing::Canvas;
using draw::testing::ground;
using draw::testing::theme_named;

constexpr themes::Rgb kGreen{0, 200, 0};
// Teal fails all three limits of is_green, so a placeholder in this colour cannot pass for the
// picture.
constexpr themes::Rgb kTeal{20, 160, 170};

// A lookup that knows every link, the empty one too: a green picture.
FrameInputs green_pictures(int* asked = nullptr) {
  // The lookup keeps the pointer, not the count, so the counter must outlive these inputs. A null
  // pointer means that nobody counts.
  FrameInputs inputs;
  inputs.pictures = [asked](std::string_view) {
    if (asked) ++*asked;
    std::vector<std::uint8_t> bytes(8 * 8 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i + 1] = 200, bytes[i + 3] = 255;
    return draw::Image::from_rgba(8, 8, std::move(bytes));
  };
  return inputs;
}

// The limits leave some room around (0, 200, 0) for rounding and smoothing.
bool is_green(const std::uint8_t* px) { return px[0] < 10 && px[1] > 190 && px[2] < 10; }

// The lookup would answer an empty link as well, so a count of 0 shows that avatar decides by
// itself not to ask.
TEST(Avatar, AnEmptyLinkAlwaysGivesThePlaceholder) {
  Canvas c(100, 100, theme_named("glass"));
  int asked = 0;
  avatar(c.surface, green_pictures(&asked), "", {50, 50, 40}, kTeal);
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(is_green(c.at(50, 50)));
  avatar(c.surface, green_pictures(&asked), "me.png", {50, 50, 40}, kTeal);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(is_green(c.at(50, 50)));
}

TEST(Avatar, TheRingIsThinnerOnFrostedThemes) {
  // Just inside 0.9 r the picture shows only when it takes 93 % of the radius.
  for (const float frost : {0.0f, 0.5f}) {
    SCOPED_TRACE(frost);
    Canvas c(100, 100, theme_named("glass"));
    c.theme.frost = frost;
    avatar(c.surface, green_pictures(), "me.png", {50, 50, 40}, kTeal);
    // With a radius of 40, row 15 lies about 34.5 pixels above the centre, under the wider ring
    // but inside the picture on a frosted theme. Row 17, at about 32.5, shows the picture on both.
    EXPECT_EQ(is_green(c.at(50, 50 - 36 + 1)), frost > 0);
    EXPECT_TRUE(is_green(c.at(50, 50 - 33)));
  }
}

TEST(Avatar, ThePlaceholderIsFlatWhenThePhotoGroundIsTheTeamColour) {
  Canvas c(100, 100, theme_named("glass"));
  c.theme.frost = 0;
  // With both colours equal, a disc blended from them must be the same teal at every height. The
  // two samples lie about 32 and 22 pixels from the centre, well inside the radius of 40.
  c.theme.photo_bg = kTeal;
  avatar(c.surface, FrameInputs{}, "", {50, 50, 40}, kTeal);
  // Left of the head, above the shoulders: the disc itself, top and lower down.
  const std::uint8_t* high = c.at(30, 24);
  const std::uint8_t* low = c.at(30, 40);
  EXPECT_EQ(std::vector<int>(high, high + 4), (std::vector<int>{kTeal.r, kTeal.g, kTeal.b, 255}));
  EXPECT_EQ(std::vector<int>(low, low + 4), std::vector<int>(high, high + 4));
}

// The inner height is 100 - 2 · 10 = 80, which puts the avatar's centre at 10 + 80 / 2 = 50. The
// avatar ends at 50 + 32 = 82, the text starts 14.4 after that, and it must end 38 before the
// card's right edge.
TEST(CreditCard, LayoutOfA400By100Card) {
  const CreditLayout at = credit_layout(400, 100);
  EXPECT_FLOAT_EQ(at.margin, 10);
  EXPECT_FLOAT_EQ(at.inner, 80);
  EXPECT_EQ(at.avatar, (Circle{50, 50, 32}));
  EXPECT_FLOAT_EQ(at.text_x, 96.4f);
  EXPECT_FLOAT_EQ(at.right, 362);
}

TEST(Worth, TheBlockIsTheNumberAndTheGem) {
  Canvas c(200, 40, theme_named("glass"));
  const float width = diamonds(c.surface, {255, 255, 255}, 12500, 190, 20, 24);
  // The width expected below is measured with face 1, so the test stops here if the theme names
  // another number font.
  ASSERT_EQ(c.theme.number_font, "Bebas Neue");
  const draw::Type type{draw::faces::FACES[1], caption::laddered(24), 1, {255, 255, 255}, true};
  // The gem with its gap takes 1.4 · 0.62 · 24 = 20.832 pixels. The block ends at x = 190 and
  // grows to the left, so the returned width also tells where it begins.
  EXPECT_FLOAT_EQ(width, type.width("12,500") + 1.4f * 0.62f * 24);
  // Nothing is drawn left of the block.
  for (std::uint32_t x = 0; x + 1 < static_cast<std::uint32_t>(190 - width) - 1; ++x)
    for (std::uint32_t y = 0; y < 40; ++y) ASSERT_EQ(c.at(x, y)[3], 0) << x << "," << y;
}

TEST(PiecesGolden, AvatarsOnFrostZeroAndHalf) {
  Canvas c(200, 100, theme_named("glass"));
  ground(c.surface);
  // Frost is read when an avatar is drawn, so it must be set before each group: the first three
  // have none, the last two 0.5.
  c.theme.frost = 0;
  avatar(c.surface, green_pictures(), "me.png", {25, 25, 20}, kTeal);
  // This one has a link but inputs without a lookup, which must be drawn without failing.
  avatar(c.surface, FrameInputs{}, "me.png", {75, 25, 20}, kTeal);
  avatar(c.surface, FrameInputs{}, "", {150, 50, 44}, {255, 45, 111});
  c.theme.frost = 0.5f;
  avatar(c.surface, green_pictures(), "me.png", {25, 75, 20}, kTeal);
  avatar(c.surface, FrameInputs{}, "", {75, 75, 20}, kTeal);
  EXPECT_TRUE(test_support::matches_golden("avatars", c.width, c.height, c.pixels));
}

TEST(PiecesGolden, CreditCardAndWorthChip) {
  Canvas c(400, 160, theme_named("glass"));
  ground(c.surface);
  model::Element element;
  element.color = "#ffd64a";
  model::Gift gift;
  gift.user = "Stargazer Mira";
  gift.gift_name = "Galaxy";
  gift.diamonds = 1000;
  credit_card(c.surface, element, FrameInputs{}, gift, {47, 123, 255}, 400, 100);
  // The worth block is centred around y = 130, below the card's 100 rows, so the two do not
  // overlap in the golden.
  diamonds(c.surface, {255, 255, 255}, 12500, 300, 130, 28);
  EXPECT_TRUE(test_support::matches_golden("credit-card", c.width, c.height, c.pixels));
}

}  // namespace
}  // namespace stage_overlay::elements
