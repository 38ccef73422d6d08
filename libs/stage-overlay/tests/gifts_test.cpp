// The gift popup and its strip, and the big-gift element.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "draw_fixture.hpp"
#include "overlay_fixture.hpp"
#include "stage_overlay/big_gift.hpp"
#include "stage_overlay/elements/built.hpp"
#include "stage_overlay/elements/gift_strip.hpp"
#include "stage_overlay/elements/kinds.hpp"
#include "stage_overlay/elements/names.hpp"

namespace stage_overlay::elements {
namespace {

// When the gift came.
constexpr std::uint64_t kAt = testing::kClock;

using draw::testing::Canvas;
using draw::testing::theme_named;
using model::Kind;
using testing::element;

// The fade is the time left over 600: at 4300 ms that is 300 / 600 = 0.5, and at 4599 a single
// millisecond. At 4600 there is no popup at all rather than one with fade 0.
TEST(Popup, ShowsFor4600MsAndFadesInItsLast600) {
  const model::Gift small = testing::gift(10, static_cast<double>(kAt));
  struct Case {
    std::uint64_t age;
    float fade;
  };
  for (const Case c : {Case{1000, 1}, Case{4000, 1}, Case{4300, 0.5f}, Case{4599, 1.0f / 600}}) {
    const auto p = popup(small, kAt + c.age, false);
    ASSERT_TRUE(p) << c.age;
    EXPECT_NEAR(p->fade, c.fade, 1e-5) << c.age;
    EXPECT_EQ(p->enter, 1) << c.age;
  }
  EXPECT_FALSE(popup(small, kAt + 4600, false));
  EXPECT_EQ(popup(small, kAt, false)->enter, 0);
  // The entry follows 1 - e^(-x) · (1 + x), a spring without overshoot; x = 2.643 after 100 ms
  // gives about 0.74.
  EXPECT_NEAR(popup(small, kAt + 100, false)->enter, 1 - std::exp(-2.643) * (1 + 2.643), 1e-4);
  // A small gift ignores the big-gift element.
  EXPECT_TRUE(popup(small, kAt + 1000, true));

  // When the big-gift element is there, a big gift's popup gives way to it within 200 ms. Without
  // that element it stays for its normal time, and so does a gift whose own threshold of 1000
  // makes 500 diamonds small.
  const model::Gift big = testing::gift(500, static_cast<double>(kAt));
  EXPECT_NEAR(popup(big, kAt + 100, true)->fade, 0.5f, 1e-6);
  EXPECT_FALSE(popup(big, kAt + 200, true));
  EXPECT_TRUE(popup(big, kAt + 200, false));
  model::Gift raised = big;
  raised.big_from = 1000;
  EXPECT_TRUE(popup(raised, kAt + 1000, true));

  // Without a time the popup counts as long settled: full opacity, entry finished and an infinite
  // age. A big one has no moment at which it could hand over, so it is not shown at all beside the
  // big-gift element.
  const auto timeless = popup(testing::gift(10, std::nullopt), kAt, true);
  ASSERT_TRUE(timeless);
  EXPECT_EQ(timeless->fade, 1);
  EXPECT_EQ(timeless->enter, 1);
  EXPECT_TRUE(std::isinf(timeless->age));
  EXPECT_FALSE(popup(testing::gift(500, std::nullopt), kAt, true));
}

// Draws through the real layer cache, which the base class is there to reset between tests, so the
// entry counts below start from nothing.
class GiftsElement : public testing::FreshCaches {
 protected:
  // One frame of the gifts element `age` ms after the gift; the pixels drawn.
  std::vector<std::uint8_t> frame(std::uint64_t age, double diamonds = 10) {
    // The flag is shared state, so it is reset to keep one frame's work from affecting the next.
    layer::BUSY = false;
    Canvas c(270, 480, theme_named("glass"));
    FrameInputs inputs;
    inputs.battle = model::BattleState::sample(kAt);
    inputs.battle->last_gift = testing::gift(diamonds, static_cast<double>(kAt));
    inputs.now_ms = kAt + age;
    draw(FrameCtx{c.surface, 270, 480, c.theme, c.surface.unit()}, gifts, {20, 400, 230, 30}, inputs);
    return c.pixels;
  }
  // The addresses serve as identities: an equal pointer later means that the layer was kept and
  // not built again. They are borrowed and must not be used once the cache drops its entry.
  std::vector<const layer::Layer*> cached() const {
    std::vector<const layer::Layer*> layers;
    for (const layer::Entry& e : layer::CACHE) layers.push_back(e.layer.get());
    return layers;
  }
  model::Element gifts = element(Kind::Gifts);
};

// While the parts move in, up to 400 ms, just the still base is cached and the moving parts are
// painted on top in each frame. Caching every such frame would fill the cache with layers used
// once.
TEST_F(GiftsElement, ANewGiftKeepsItsBaseAndRedrawsItsMovingParts) {
  std::vector<std::vector<std::uint8_t>> frames;
  for (std::uint64_t age = 40; age < 400; age += 40) {
    frames.push_back(frame(age));
    EXPECT_EQ(layer::CACHE.size(), 1u) << "the base is built once, at " << age;
  }
  const auto base = cached();
  for (std::size_t i = 1; i < frames.size(); ++i) EXPECT_NE(frames[i], frames[i - 1]) << "frame " << i;
  // Once the parts have settled the whole strip is one layer, stamped unchanged.
  const auto settled = frame(400);
  // The second entry is the finished strip; later frames reuse it, and the base stays first in the
  // cache.
  EXPECT_EQ(layer::CACHE.size(), 2u);
  EXPECT_EQ(frame(2000), settled);
  EXPECT_EQ(layer::CACHE.size(), 2u);
  EXPECT_EQ(cached()[0], base[0]);
}

// The sum of the alpha bytes, every fourth from index 3, measures how much is drawn without regard
// to colour.
TEST_F(GiftsElement, FadesOutAndDisappears) {
  const auto alpha_sum = [](const std::vector<std::uint8_t>& px) {
    std::uint64_t sum = 0;
    for (std::size_t i = 3; i < px.size(); i += 4) sum += px[i];
    return sum;
  };
  const auto full = alpha_sum(frame(3000));
  EXPECT_GT(full, 0u);
  EXPECT_LT(alpha_sum(frame(4300)), full);
  EXPECT_EQ(alpha_sum(frame(4600)), 0u);
  model::Element rich = gifts;
  // The gift is worth 10, just under this minimum, so the age of 3000 that was fully visible
  // before now gives nothing.
  rich.opts.set("minDiamonds", json::Value(11.0));
  gifts = rich;
  EXPECT_EQ(alpha_sum(frame(3000)), 0u);
}

// The parts come in from the right one after another: the text starts 16 px off and moves after 60
// ms, the chip starts 24 px off and moves after 120 ms. An infinite age gives the settled layout.
TEST(GiftStrip, PartsMoveInAndOptionsStayWithinTheStrip) {
  Canvas c(400, 100, theme_named("glass"));
  const draw::Rect box{10, 10, 380, 40};
  const model::Gift gift = testing::gift(1234, 0.0);
  const model::Element plain = element(Kind::Gifts);

  const StripLayout start = strip_layout(c.surface, plain, box, gift, 0);
  const StripLayout settled = strip_layout(c.surface, plain, box, gift, std::numeric_limits<double>::infinity());
  EXPECT_EQ(start.text_alpha, 0);
  EXPECT_NEAR(start.chip.x - settled.chip.x, 0.6f * box.h, 1e-3);
  EXPECT_NEAR(start.text_x - settled.text_x, 0.4f * box.h, 1e-3);
  EXPECT_EQ(strip_layout(c.surface, plain, box, gift, 60).text_alpha, 0);
  EXPECT_GT(strip_layout(c.surface, plain, box, gift, 61).text_alpha, 0);
  EXPECT_EQ(strip_layout(c.surface, plain, box, gift, 120).chip.x, start.chip.x);
  EXPECT_LT(strip_layout(c.surface, plain, box, gift, 121).chip.x, start.chip.x);
  EXPECT_EQ(settled.text_alpha, 1);
  EXPECT_NEAR(settled.chip.h, 0.62f * box.h, 1e-4);

  // "pointsScale" 3 on a narrow strip: the chip shrinks to about 40 % of it, never below its normal size.
  model::Element points = plain;
  points.opts.set("pointsScale", json::Value(3.0));
  const draw::Rect narrow{10, 10, 200, 40};
  const StripLayout big_chip = strip_layout(c.surface, points, narrow, gift, 1000);
  // Within one step of the text size ladder, which the number's width follows.
  EXPECT_LE(big_chip.chip.w, 0.4f * narrow.w * 1.125f);
  EXPECT_GT(big_chip.chip.h, 0.62f * narrow.h);
  EXPECT_LT(big_chip.chip.h, narrow.h);
  const draw::Rect tiny{10, 10, 60, 40};
  // On a strip of 60 the 40 % rule would give 24 px, too little even for the normal chip, so the
  // normal height of 24.8 holds.
  EXPECT_NEAR(strip_layout(c.surface, points, tiny, gift, 1000).chip.h, 0.62f * tiny.h, 1e-4);
  EXPECT_NEAR(strip_layout(c.surface, points, box, gift, 1000).chip.h, box.h, 1e-4);  // max(h, M) on a wide strip

  // "picScale" 3: the bubble at most 0.5 h, the avatar at most 0.46 h.
  model::Element pictures = plain;
  pictures.opts.set("picScale", json::Value(3.0));
  const StripLayout big_pics = strip_layout(c.surface, pictures, box, gift, 1000);
  // Three times the normal 0.34 h would be 40.8, more than the strip's height, so the cap gives
  // 20; the avatar goes from 16 to 18.4 and not to 48.
  EXPECT_FLOAT_EQ(big_pics.bubble.r, 0.5f * box.h);
  EXPECT_FLOAT_EQ(big_pics.avatar.r, 0.46f * box.h);
  EXPECT_FLOAT_EQ(settled.bubble.r, 0.34f * box.h);
  EXPECT_FLOAT_EQ(settled.avatar.r, 0.4f * box.h);
}

// The inset keeps content clear of the slanted or cut edge. For a box of 200 × 40 the slant is
// 0.35 · 40 = 14, below the other limit of 0.1 · 200, and the chamfer is 0.28 · 40 = 11.2 unless
// the snapped radius is larger.
TEST(GiftStrip, InsetFollowsTheThemeShape) {
  for (const char* id : {"glass", "esports", "comic", "cyber", "classic"}) {
    Canvas c(270, 480, theme_named(id));
    const float inset = shape_inset(c.surface, 200, 40, 20);
    switch (c.theme.shape) {
      case themes::Shape::Slant: EXPECT_FLOAT_EQ(inset, 14) << id; break;
      case themes::Shape::Chamfer: EXPECT_FLOAT_EQ(inset, std::max(11.2f, c.surface.snapped_radius(20))) << id; break;
      case themes::Shape::Round: EXPECT_FLOAT_EQ(inset, 0.3f * c.surface.snapped_radius(20)) << id; break;
    }
  }
}

TEST(BigGift, SizesFromDiamondsAndOptions) {
  const model::Element big = element(Kind::BigGift);
  struct Case {
    double diamonds;
    float factor;
  };
  // 500 diamonds give 0.3 · 1080 = 324, and from 30000 on the picture fills the short side. A
  // value that is not a number gets the smallest size instead of spreading into the layout.
  for (const Case c : {Case{500, 0.3f}, Case{30000, 1}, Case{1e9, 1}, Case{NAN, 0.3f}}) {
    SCOPED_TRACE(c.diamonds);
    EXPECT_EQ(big_gift_sizes(big, testing::gift(c.diamonds, 0.0), 1080, 1920).picture, std::round(c.factor * 1080));
  }
  model::Element scaled = big;
  scaled.opts.set("picScale", json::Value(3.0));
  EXPECT_EQ(big_gift_sizes(scaled, testing::gift(30000, 0.0), 1080, 1920).picture, 1080);  // capped at m
  const BigGiftSizes card = big_gift_sizes(big, testing::gift(500, 0.0), 1080, 1920);
  EXPECT_EQ(card.credit_w, std::round(0.68f * 1080));
  EXPECT_EQ(card.credit_h, std::round(0.16f * 1080));
  scaled.opts.set("textScale", json::Value(3.0));
  // On a portrait canvas the card may grow only until it is 0.92 of the width.
  EXPECT_NEAR(big_gift_sizes(scaled, testing::gift(500, 0.0), 1080, 1920).credit_w, 0.92f * 1080, 1);
}

// Observes the four shared picture caches through their keys. A picture rebuilt under an unchanged
// key is therefore not counted.
class BigGiftElement : public testing::FreshCaches {
 protected:
  // The number of big-gift pictures that changed in one frame at `age`.
  int frame(std::uint64_t age, bool clip = false) {
    model::Gift g = testing::gift(30000, static_cast<double>(kAt));
    g.clip = clip;
    FrameInputs inputs;
    inputs.battle = model::BattleState::sample(kAt);
    inputs.battle->last_gift = g;
    inputs.now_ms = kAt + age;
    inputs.big_gift_visible = true;
    const auto keys = [] {
      std::vector<std::string> k;
      // An empty cache is given an empty key, so a first build also counts as a change.
      for (const auto* cache : {&AURA, &PICTURE, &MASK, &CREDIT}) k.push_back(*cache ? (*cache)->key : "");
      return k;
    };
    const auto before = keys();
    // Cleared on every frame, so drawn() speaks about the latest frame alone.
    canvas.pixels.assign(canvas.pixels.size(), 0);
    draw_now(FrameCtx{canvas.surface, 270, 480, canvas.theme, canvas.surface.unit()}, element(Kind::BigGift),
             {40, 170, 190, 120}, inputs);
    const auto after = keys();
    int changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) changed += before[i] != after[i] ? 1 : 0;
    return changed;
  }
  bool drawn() const {
    return std::ranges::any_of(canvas.pixels, [](std::uint8_t b) { return b != 0; });
  }
  Canvas canvas{270, 480, theme_named("glass")};
};

// The four pictures are built in four successive frames, at 0, 16, 32 and 48 ms, which spreads the
// cost before anything has to be visible. The show must paint nothing during this time, not even
// the parts that are ready.
TEST_F(BigGiftElement, WarmUpBuildsOnePictureAFrameAndShowsNothing) {
  std::vector<int> built;
  for (std::uint64_t age = 0; age < 200; age += 16) {
    built.push_back(frame(age));
    EXPECT_FALSE(drawn()) << age;
  }
  EXPECT_EQ(built, (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(AURA && PICTURE && MASK && CREDIT);
  EXPECT_EQ(frame(1500), 0);  // everything is ready when the show starts
  EXPECT_TRUE(drawn());
}

// A clip gift needs no aura, picture or mask, neither during the warm-up nor in the show itself;
// the credit card is what gets drawn.
TEST_F(BigGiftElement, AClipGiftBuildsOnlyItsCard) {
  for (std::uint64_t age = 0; age < 200; age += 16) frame(age, true);
  EXPECT_FALSE(AURA || PICTURE || MASK);
  EXPECT_TRUE(CREDIT);
  frame(1500, true);
  EXPECT_FALSE(AURA || PICTURE || MASK);
  EXPECT_TRUE(drawn());
}

// Covers both ends: a big gift whose show is over after 7 seconds, and one of 499 diamonds, one
// short of the limit, at an age when a big gift would be on screen.
TEST_F(BigGiftElement, ASmallGiftOrAFinishedShowDrawsNothing) {
  frame(7000);
  EXPECT_FALSE(drawn());
  FrameInputs inputs;
  inputs.battle = model::BattleState::sample(kAt);
  inputs.battle->last_gift = testing::gift(499, static_cast<double>(kAt));
  inputs.now_ms = kAt + 1500;
  draw_now(FrameCtx{canvas.surface, 270, 480, canvas.theme, canvas.surface.unit()}, element(Kind::BigGift),
           {40, 170, 190, 120}, inputs);
  EXPECT_FALSE(drawn());
}

}  // namespace
}  // namespace stage_overlay::elements
