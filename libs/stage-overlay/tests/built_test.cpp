/*
 * Checks the pictures that are drawn once and then reused: aura, gift picture, its mask and the
 * credit card, along with the sparks computed for a moment in time. Each build function looks at a
 * one-entry cache and returns true when it had to do the work, false when the entry still fits.
 * The mask is made from the cached gift picture, so that must be built first. The caches outlive a
 * single call, so the fixture clears them around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw_fixture.hpp"
#include "stage_overlay/elements/built.hpp"

namespace stage_overlay::elements {
namespace {

using draw::testing::theme_named;

// Empty caches for each test, as a new thread has.
class BuiltPictures : public ::testing::Test {
 protected:
  void SetUp() override { AURA.reset(), PICTURE.reset(), MASK.reset(), CREDIT.reset(); }
  // Clearing afterwards too keeps a built picture from reaching a later test that does not use
  // this fixture.
  void TearDown() override { SetUp(); }
  const themes::Theme theme = theme_named("glass");
};

std::optional<draw::Image> red_square() {
  std::vector<std::uint8_t> bytes(4 * 4 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 4) bytes[i] = 255, bytes[i + 3] = 255;
  return draw::Image::from_rgba(4, 4, std::move(bytes));
}

// The size is a radius: 40 gives a picture 80 pixels wide. One step in one colour channel, or one
// in the size, is enough to miss the cache.
TEST_F(BuiltPictures, AnAuraIsBuiltOncePerColourAndSize) {
  EXPECT_TRUE(aura_built(theme, {255, 45, 111}, 40));
  EXPECT_FALSE(aura_built(theme, {255, 45, 111}, 40));
  ASSERT_TRUE(AURA);
  EXPECT_EQ(AURA->key, "[255, 45, 111] 40");
  EXPECT_EQ(AURA->picture.width(), 80u);
  EXPECT_TRUE(aura_built(theme, {255, 45, 112}, 40));
  EXPECT_TRUE(aura_built(theme, {255, 45, 112}, 41));
}

// Both lookups give equal pixels, but same hands out one kept image while fresh makes a new one
// per call. The second call with fresh still rebuilds, so it is the image's identity that counts,
// not its bytes.
TEST_F(BuiltPictures, ANewPictureForTheSameIconRebuilds) {
  model::Gift gift;
  gift.icon = "rose.png";
  const auto kept = red_square();
  const PictureLookup same = [&](std::string_view) { return kept; };
  const PictureLookup fresh = [](std::string_view) { return red_square(); };
  EXPECT_TRUE(picture_built(theme, same, gift, 50));
  EXPECT_FALSE(picture_built(theme, same, gift, 50));
  EXPECT_TRUE(picture_built(theme, fresh, gift, 50));
  EXPECT_TRUE(picture_built(theme, fresh, gift, 50));
  // The icon fills the middle 0.8 of the square.
  const auto px = PICTURE->picture.pixels();
  // In a 50-pixel square the icon spans 5 to 45, so (25, 25) is red and (2, 2) has alpha 0.
  EXPECT_EQ(px[(25 * 50 + 25) * 4], 255);
  EXPECT_EQ(px[(2 * 50 + 2) * 4 + 3], 0);
}

// A failed build reports true, as work was tried, and leaves the cache empty instead of keeping
// the earlier aura. The next call therefore tries again rather than taking the failure for a hit.
// Size 0 ends the same way.
TEST_F(BuiltPictures, APictureThatCannotBeAllocatedIsTriedAgain) {
  EXPECT_TRUE(aura_built(theme, {1, 2, 3}, 40));
  EXPECT_TRUE(aura_built(theme, {1, 2, 3}, 3000));  // 6000 pixels a side
  EXPECT_FALSE(AURA);
  EXPECT_TRUE(aura_built(theme, {1, 2, 3}, 3000));
  EXPECT_TRUE(aura_built(theme, {1, 2, 3}, 0));
  EXPECT_FALSE(AURA);
}

TEST_F(BuiltPictures, TheMaskFollowsTheGiftPicture) {
  // With no gift picture in the cache there is nothing to make a mask from, so the answer is
  // false.
  EXPECT_FALSE(mask_built());
  model::Gift gift;  // no icon: a gem
  ASSERT_TRUE(picture_built(theme, {}, gift, 40));
  EXPECT_TRUE(mask_built());
  EXPECT_FALSE(mask_built());
  ASSERT_TRUE(MASK);
  EXPECT_EQ(MASK->key, PICTURE->key);
  const auto px = MASK->picture.pixels();
  // Colour equal to alpha is white in premultiplied form, so the mask carries only the shape.
  for (std::size_t i = 0; i < px.size(); i += 4) {
    ASSERT_EQ(px[i], px[i + 3]);
    ASSERT_EQ(px[i + 2], px[i + 3]);
  }
  EXPECT_GT(px[(20 * 40 + 20) * 4 + 3], 0);
}

TEST_F(BuiltPictures, TheCreditCardKeyHoldsTheAvatarItself) {
  model::Element element;
  model::Gift gift;
  gift.user = "Mira";
  gift.avatar = "mira.png";
  FrameInputs inputs;
  const auto kept = red_square();
  inputs.pictures = [&](std::string_view) { return kept; };
  EXPECT_TRUE(credit_built(theme, element, inputs, gift, {47, 123, 255}, 200, 50));
  EXPECT_FALSE(credit_built(theme, element, inputs, gift, {47, 123, 255}, 200, 50));
  // The avatar link is unchanged here; a new image behind it is enough to rebuild the card.
  inputs.pictures = [](std::string_view) { return red_square(); };
  EXPECT_TRUE(credit_built(theme, element, inputs, gift, {47, 123, 255}, 200, 50));
  gift.diamonds = 10;
  inputs.pictures = [&](std::string_view) { return kept; };
  EXPECT_TRUE(credit_built(theme, element, inputs, gift, {47, 123, 255}, 200, 50));
}

TEST(Sparks, ScatterBySeedAndFlyOut) {
  const auto still = sparks(7, 0, 200, 100, 100);
  ASSERT_EQ(still.size(), 28u);
  // At time 0 the sparks all lie on a circle of radius 20 round (200, 100). With size 100 the
  // radii run from 0.8 + 0.5 = 1.3 to 1.6 + 0.5 = 2.1.
  for (const Spark& s : still) {
    EXPECT_NEAR(std::hypot(s.x - 200, s.y - 100), 20, 1e-3);
    EXPECT_GE(s.r, 0.008f * 100 + 0.5f - 1e-4f);
    EXPECT_LE(s.r, 0.016f * 100 + 0.5f + 1e-4f);
  }
  struct Case {
    float f;
    std::size_t i;
    Spark at;
  };
  // By 0.5 the part of a radius above 0.5 has halved: 0.81498 becomes 0.40749, giving 0.90749.
  // Spark 0 moves from 19.87 to 72.56 across, about 3.65 times as far; the same factor on its 2.27
  // in y gives 8.27, and the remaining 5 is a drop added to the flight.
  for (const Case c : {Case{0, 0, {219.8713f, 102.2653f, 1.31498f}}, Case{0, 13, {180.0224f, 100.9463f, 1.94931f}},
                       Case{0.5f, 0, {272.5580f, 113.2715f, 0.90749f}},
                       Case{0.5f, 13, {141.3287f, 107.7792f, 1.22466f}}}) {
    SCOPED_TRACE(c.i);
    const Spark s = sparks(7, c.f, 200, 100, 100)[c.i];
    EXPECT_NEAR(s.x, c.at.x, 1e-3);
    EXPECT_NEAR(s.y, c.at.y, 1e-3);
    EXPECT_NEAR(s.r, c.at.r, 1e-4);
  }
  EXPECT_NE(sparks(8, 0, 200, 100, 100)[0].x, still[0].x);
}

}  // namespace
}  // namespace stage_overlay::elements
