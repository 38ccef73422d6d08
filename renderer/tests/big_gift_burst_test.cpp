// The big-gift burst's timeline, when a gift counts as big, its start time
// and where the sheet's square and its sprites land.
#include "renderer/battle3d/big_gift_burst.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace renderer::battle3d {
namespace {

constexpr std::uint64_t kSeed = 0x4279'1234'5678'9abcull;

std::size_t count_back(const std::vector<BurstSprite>& sprites) {
  return static_cast<std::size_t>(std::ranges::count_if(sprites, [](const BurstSprite& s) { return s.back; }));
}

// A piece is one sixth of the square wide, which fits the 36 pieces of a 6 by 6 grid.
bool is_piece(const BurstSprite& s) { return !s.back && std::abs(s.x1 - s.x0 - 1.0f / 6) < 1e-6; }
bool is_face(const BurstSprite& s) { return !s.back && s.x0 == 0 && s.x1 == 1 && s.y0 == 0 && s.y1 == 1; }

// Both ends are excluded: exactly 0 and exactly 5000 ms draw nothing, and neither does a NaN time.
TEST(BigGiftBurstTest, NothingOutsideTheFiveSeconds) {
  for (double t : {-1.0, 0.0, 5000.0, 6000.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_TRUE(big_gift_burst(kSeed, t, 1000).empty()) << t;
}

// The phases follow one another: 24 back sprites at first, then flying pieces without a band, then
// the whole face with its band at rest, and finally all 36 pieces again with the band fading.
TEST(BigGiftBurstTest, TheTimeline) {
  const auto glitch = big_gift_burst(kSeed, 100, 1000);
  EXPECT_EQ(glitch.size(), 24u);
  EXPECT_EQ(count_back(glitch), 24u);

  const auto assembling = big_gift_burst(kSeed, 1000, 1000);
  EXPECT_FALSE(assembling.empty());
  EXPECT_LE(assembling.size(), 36u);
  EXPECT_TRUE(std::ranges::all_of(assembling, is_piece));

  for (double t : {2000.0, 4200.0}) {
    const auto resting = big_gift_burst(kSeed, t, 1000);
    ASSERT_EQ(resting.size(), 2u) << t;
    EXPECT_TRUE(is_face(resting[0])) << t;
    EXPECT_TRUE(resting[1].back);
    EXPECT_FLOAT_EQ(resting[1].tint[3], 1) << t;
  }

  const auto leaving = big_gift_burst(kSeed, 4600, 1000);
  ASSERT_EQ(leaving.size(), 37u);
  for (std::size_t i = 0; i < 36; ++i) {
    EXPECT_TRUE(is_piece(leaving[i]));
    EXPECT_GE(leaving[i].tint[3], 0.5f);  // at least half assembled
    EXPECT_GE(leaving[i].scale, 0.65f - 1e-6);
  }
  EXPECT_TRUE(leaving[36].back);
  // The band is solid at 4200 ms and gone by 5000 ms, so halfway between, at 4600 ms, its alpha is
  // 0.5.
  EXPECT_NEAR(leaving[36].tint[3], 0.5f, 1e-6);
  EXPECT_LE(std::ranges::max(std::vector<std::size_t>{glitch.size(), assembling.size(), leaving.size()}), 60u);
}

// The burst is a pure function of its arguments, so redrawing a frame gives the same picture.
// Another seed may change the number of sprites, which is why the sizes are compared before the
// first offsets.
TEST(BigGiftBurstTest, ThePatternFollowsTheSeed) {
  const auto a = big_gift_burst(kSeed, 1000, 1000);
  const auto b = big_gift_burst(kSeed, 1000, 1000);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].dx, b[i].dx);
  const auto c = big_gift_burst(kSeed + 1, 1000, 1000);
  EXPECT_TRUE(c.size() != a.size() || c[0].dx != a[0].dx);
}

// Up to 500 diamonds the band's centre stays at 0.632, and from 30000 on at 0.8708. NaN counts as
// the small end. The height of 0.16 never changes, so even the lowest band ends at 0.9508, inside
// the square.
TEST(BigGiftBurstTest, TheBandMovesDownForLargerGifts) {
  struct Case {
    double diamonds;
    float centre;
  };
  for (const Case& c : {Case{0, 0.632f}, Case{500, 0.632f}, Case{std::numeric_limits<double>::quiet_NaN(), 0.632f},
                        Case{30000, 0.8708f}, Case{1e9, 0.8708f}}) {
    // At 2500 ms the burst is at rest, so sprite 1 is the band.
    const auto sprites = big_gift_burst(kSeed, 2500, c.diamonds);
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_NEAR((sprites[1].y0 + sprites[1].y1) / 2, c.centre, 1e-6) << c.diamonds;
    EXPECT_NEAR(sprites[1].y1 - sprites[1].y0, 0.16f, 1e-6);
  }
}

stage_overlay::model::Element big_gift_element(bool visible) {
  stage_overlay::model::Element e;
  e.id = "big";
  e.kind = stage_overlay::model::Kind::BigGift;
  e.visible = visible;
  return e;
}

// The threshold is inclusive and is 500 unless the gift brings its own `big_from`: 999 is not big
// against 1000, but 1000 is. A big gift also needs a visible element, and the hidden first one is
// passed over.
TEST(BigGiftBurstTest, AGiftCountsFromItsThresholdWithAVisibleElement) {
  stage_overlay::model::OverlayLayout layout;
  layout.elements = {big_gift_element(false), big_gift_element(true)};
  struct Case {
    double diamonds;
    std::optional<double> big_from;
    bool big;
  };
  for (const Case& c : {Case{499, {}, false}, Case{500, {}, true}, Case{999, 1000, false}, Case{1000, 1000, true}}) {
    stage_overlay::model::BattleState battle;
    battle.last_gift.emplace();
    battle.last_gift->diamonds = c.diamonds;
    battle.last_gift->big_from = c.big_from;
    // The qualifier is needed: the helper above has the same name and would hide the function
    // under test inside this unnamed namespace.
    EXPECT_EQ(battle3d::big_gift_element(battle, layout), c.big ? &layout.elements[1] : nullptr) << c.diamonds;
  }
  stage_overlay::model::BattleState battle;
  EXPECT_EQ(battle3d::big_gift_element(battle, layout), nullptr);  // no gift
  battle.last_gift.emplace();
  battle.last_gift->diamonds = 5000;
  layout.elements = {big_gift_element(false)};
  EXPECT_EQ(battle3d::big_gift_element(battle, layout), nullptr);
}

// A gift's own time wins over everything else. Without one, a live burst starts now, while a
// headless frame starts 3000 ms earlier, which lands in the resting phase where the whole face
// shows. The key changes with the time and with the diamonds, so such gifts count as different.
TEST(BigGiftBurstTest, StartTimeAndKey) {
  stage_overlay::model::Gift gift;
  gift.user = "ann";
  gift.gift_name = "Lion";
  gift.diamonds = 29999;
  EXPECT_DOUBLE_EQ(burst_start_ms(gift, 100000, true), 97000);  // a headless frame shows it 3 s in
  EXPECT_DOUBLE_EQ(burst_start_ms(gift, 100000, false), 100000);
  const std::string untimed = big_gift_key(gift);
  gift.at_ms = 42;
  EXPECT_DOUBLE_EQ(burst_start_ms(gift, 100000, true), 42);
  EXPECT_NE(big_gift_key(gift), untimed);
  auto changed = gift;
  changed.diamonds = 30000;
  EXPECT_NE(big_gift_key(changed), big_gift_key(gift));
  EXPECT_NE(burst_seed(1.0), burst_seed(2.0));
}

TEST(BigGiftBurstTest, TheSquareIsCentredOnTheCanvas) {
  stage_overlay::model::Canvas canvas;
  canvas.w = 1920;
  canvas.h = 1080;
  // The square is as high as the canvas and 1080 / 1920 = 0.5625 of its width, which leaves (1 -
  // 0.5625) / 2 = 0.21875 on each side.
  const BurstSquare square(canvas);
  EXPECT_FLOAT_EQ(square.u(0), 0.21875f);
  EXPECT_FLOAT_EQ(square.u(1), 0.78125f);
  EXPECT_FLOAT_EQ(square.v(0), 0);
  EXPECT_FLOAT_EQ(square.v(1), 1);
  // An empty canvas must not divide by zero; it counts as square.
  canvas.w = canvas.h = 0;
  EXPECT_FLOAT_EQ(BurstSquare(canvas).sx, 1);

  // The quad grows about the sprite's own centre, and `dx` shifts that centre from 0.5 to 0.6
  // before it is mapped to the canvas. In the sheet, v is halved and back sprites add 0.5: 0.552
  // becomes 0.776 for the band, but 0.276 for a front sprite.
  BurstSprite band;
  band.y0 = 0.552f, band.y1 = 0.712f, band.back = true, band.scale = 2, band.dx = 0.1f;
  const SpriteQuad quad = sprite_quad(band, square);
  EXPECT_NEAR(quad.u, square.u(0.6f), 1e-6);
  EXPECT_NEAR(quad.v, 0.632f, 1e-6);
  EXPECT_NEAR(quad.w, 2 * 0.5625f, 1e-6);
  EXPECT_NEAR(quad.h, 2 * 0.16f, 1e-6);
  EXPECT_NEAR(quad.uv[2], 0.776f, 1e-6);  // the lower square of the sheet
  EXPECT_NEAR(quad.uv[3], 0.856f, 1e-6);
  band.back = false;
  EXPECT_NEAR(sprite_quad(band, square).uv[2], 0.276f, 1e-6);
}

}  // namespace
}  // namespace renderer::battle3d
