/*
 * Paints layers into off-screen pictures and checks how they are cached, trimmed, softened and
 * stamped onto a canvas. The tests share state with the code under test: CACHE holds the keyed
 * layers, TICK orders their use, and BUSY says that this render has already done its piece of
 * work. A painter goes through layer_for, build or prewarm, and the resulting layer reaches the
 * canvas through stamp or gains paint through over. The builds counter tells a cache hit from a
 * real build. Tests that act out several renders must reset BUSY between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "draw_fixture.hpp"
#include "stage_overlay/layer.hpp"

namespace stage_overlay::layer {
namespace {

using draw::testing::Canvas;
using draw::testing::theme_named;

// A fresh cache, clock and work flag for each test, as a new thread has.
class LayerCache : public ::testing::Test {
 protected:
  // Leftover entries would turn expected builds into hits, and a BUSY left true would make prewarm
  // do nothing.
  void SetUp() override {
    CACHE.clear();
    TICK = 0;
    BUSY = false;
  }
  void TearDown() override { CACHE.clear(); }

  // Fills the box exactly, counting its calls.
  Painter counting_box() {
    // The painter captures the fixture itself, so no copy of it may be called after the test has
    // ended.
    return [this](draw::Surface& s, draw::Rect box) {
      ++builds;
      s.paint(draw::rect(box.x, box.y, box.w, box.h), draw::Solid{draw::Color::of({200, 40, 10})}, false);
    };
  }

  int builds = 0;
  Canvas canvas{64, 64, theme_named("glass")};
};

// Opaque pixels of varied colours, premultiplied already.
draw::Image pattern(std::uint32_t w, std::uint32_t h) {
  // Every fourth byte is alpha 255, so premultiplied and straight values are equal. The others are
  // i · 37 modulo 256: the first pixel is 0, 37, 74, 255 and the second starts with 148.
  std::vector<std::uint8_t> bytes(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(i * 37);
  return *draw::Image::from_premultiplied(w, h, std::move(bytes));
}

// Keys 1 to 16 fill the cache and the second request for key 1 makes key 2 the oldest. Key 17 then
// pushes out key 2 from index 1, and key 16 moves there from the back, so the order of CACHE says
// nothing about age.
TEST_F(LayerCache, TheSeventeenthKeyEvictsTheLeastRecentlyUsed) {
  const Painter painter = counting_box();
  for (std::uint64_t key = 1; key <= 16; ++key) layer_for(canvas.surface, key, {0, 0, 4, 4}, false, painter);
  EXPECT_EQ(builds, 16);
  layer_for(canvas.surface, 1, {0, 0, 4, 4}, false, painter);  // a hit refreshes key 1
  EXPECT_EQ(builds, 16);
  layer_for(canvas.surface, 17, {0, 0, 4, 4}, false, painter);
  ASSERT_EQ(CACHE.size(), kCacheEntries);
  const auto holds = [](std::uint64_t key) { return std::ranges::find(CACHE, key, &Entry::key) != CACHE.end(); };
  EXPECT_TRUE(holds(1));
  EXPECT_FALSE(holds(2));
  EXPECT_TRUE(holds(17));
  // The last entry took the evicted one's place.
  EXPECT_EQ(CACHE[1].key, 16u);
  // Without a key a layer is built every time and never kept.
  layer_for(canvas.surface, std::nullopt, {0, 0, 4, 4}, false, painter);
  layer_for(canvas.surface, std::nullopt, {0, 0, 4, 4}, false, painter);
  // Keys 1 to 17 cost 17 builds and the two requests without a key cost 2 more; the hit on key 1
  // cost none.
  EXPECT_EQ(builds, 19);
  EXPECT_EQ(CACHE.size(), kCacheEntries);
}

// The three margins fit 0.4 of the size rounded up, with 24 as the least: 0.4 · 61 = 24.4 gives
// 25, while 0.4 · 10 = 4 gives 24. The margin is added on both sides, hence the 48 in the sizes
// below.
TEST_F(LayerCache, BuildKeepsAMarginAndTheFractionOfTheCorner) {
  EXPECT_EQ(margin(10), 24u);
  EXPECT_EQ(margin(100), 40u);
  EXPECT_EQ(margin(61), 25u);
  const auto layer = build(canvas.theme, 1, {5.5f, 7.25f, 10, 10}, false, counting_box());
  ASSERT_TRUE(layer);
  // build itself claims the work of this render, so a prewarm that follows it in the same render
  // does nothing.
  EXPECT_TRUE(BUSY);
  EXPECT_EQ(layer->pixmap().width(), 59u);   // ceil(0.5 + 10 + 48)
  EXPECT_EQ(layer->pixmap().height(), 59u);  // ceil(0.25 + 10 + 48)
  EXPECT_EQ(layer->offset(), (draw::Point{-24, -24}));
  // A box this wide gives no layer at all, so callers must test the result before using it.
  EXPECT_FALSE(build(canvas.theme, 1, {0, 0, 5000, 10}, false, counting_box()));
}

// A painter that draws nothing still yields a layer: one transparent pixel with the untrimmed
// offset, so that stamping needs no special case for an empty picture.
TEST_F(LayerCache, TrimmingKeepsTheDrawnRowsAndColumns) {
  const auto empty = build(canvas.theme, 1, {3, 4, 20, 10}, true, [](draw::Surface&, draw::Rect) {});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->pixmap().width(), 1u);
  EXPECT_EQ(empty->pixmap().height(), 1u);
  EXPECT_EQ(empty->pixmap().pixels()[3], 0);
  EXPECT_EQ(empty->offset(), (draw::Point{-24, -24}));

  // Untrimmed, the picture is 68 by 58 with the box at (24, 24). The shape starts at (26, 19), and
  // taking off the margin of 24 leaves the offset (2, -5).
  const auto shape = build(canvas.theme, 1, {3, 4, 20, 10}, true, [](draw::Surface& s, draw::Rect box) {
    s.paint(draw::rect(box.x + 2, box.y - 5, 6, 3), draw::Solid{draw::Color::of({255, 255, 255})}, false);
  });
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->pixmap().width(), 6u);
  EXPECT_EQ(shape->pixmap().height(), 3u);
  EXPECT_EQ(shape->offset(), (draw::Point{2, -5}));
}

// Five pixels make two blocks per side, the second one only a single pixel wide. Edge blocks are
// averaged over the pixels they really have; dividing the corner's 44 by 16 would darken it to 2.
TEST_F(LayerCache, TheSoftCopyAveragesFourByFourBlocks) {
  // 5 × 5 pixels: each channel holds 10·x + y (alpha 255).
  std::vector<std::uint8_t> bytes(5 * 5 * 4);
  // The largest colour is 10 · 4 + 4 = 44, which stays below alpha as premultiplied pixels
  // require.
  for (std::uint32_t y = 0; y < 5; ++y)
    for (std::uint32_t x = 0; x < 5; ++x)
      for (int c = 0; c < 4; ++c) bytes[(y * 5 + x) * 4 + c] = c == 3 ? 255 : static_cast<std::uint8_t>(10 * x + y);
  const Layer layer(*draw::Image::from_premultiplied(5, 5, std::move(bytes)), {0, 0});
  EXPECT_FALSE(layer.has_soft());
  const draw::Image* soft = layer.soft();
  ASSERT_TRUE(soft);
  EXPECT_TRUE(layer.has_soft());
  ASSERT_EQ(soft->width(), 2u);
  ASSERT_EQ(soft->height(), 2u);
  const auto px = soft->pixels();
  EXPECT_EQ(px[0], 16);          // x 0..3, y 0..3: mean 15 + 1.5, truncated
  EXPECT_EQ(px[4], 41);          // x 4, y 0..3: 40 + 1.5
  EXPECT_EQ(px[8], 19);          // x 0..3, y 4: 15 + 4
  EXPECT_EQ(px[12], 44);         // the single corner pixel
  EXPECT_EQ(px[15], 255);
  EXPECT_EQ(layer.soft(), soft);  // made once
}

TEST_F(LayerCache, AStillStampCopiesBytesExactly) {
  const Layer layer(pattern(7, 5), {-1, -2});
  // The corner is cut to whole pixels before the offset is added: 3.7 gives 3 - 1 = 2 and 2.2
  // gives 2 - 2 = 0. The picture therefore covers columns 2 to 8 and rows 0 to 4, and columns 1
  // and 9 must stay empty.
  layer.stamp(canvas.surface, {3.7f, 2.2f, 5, 3}, {});
  for (std::uint32_t y = 0; y < 5; ++y)
    for (std::uint32_t x = 0; x < 7; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(canvas.at(2 + x, y)[c], layer.pixmap().pixels()[(y * 7 + x) * 4 + c]) << x << "," << y;
  EXPECT_EQ(canvas.at(1, 0)[3], 0);
  EXPECT_EQ(canvas.at(9, 0)[3], 0);
}

TEST_F(LayerCache, SmallChangesAreDrawnUnscaledAndLightBlurNeverSoftens) {
  const Layer wide(pattern(1000, 4), {0, 0});
  Canvas still(1010, 8, canvas.theme), nearly(1010, 8, canvas.theme), shrunk(1010, 8, canvas.theme);
  wide.stamp(still.surface, {2, 2, 1000, 4}, {});
  // On 1000 columns a scale of 0.9995 changes the width by half a pixel and is ignored, while
  // 0.998 changes it by 2 pixels and is drawn.
  wide.stamp(nearly.surface, {2, 2, 1000, 4}, {.scale = 0.9995f, .blur = 0.05f});
  wide.stamp(shrunk.surface, {2, 2, 1000, 4}, {.scale = 0.998f});
  EXPECT_EQ(nearly.pixels, still.pixels);
  EXPECT_NE(shrunk.pixels, still.pixels);
  EXPECT_FALSE(wide.has_soft());

  const Layer small(pattern(8, 8), {0, 0});
  // has_soft reveals whether a stamp asked for the soft copy: a blur of 0.05 does not, 0.06 does.
  small.stamp(canvas.surface, {10, 10, 8, 8}, {.scale = 0.5f, .blur = 0.05f});
  EXPECT_FALSE(small.has_soft());
  small.stamp(canvas.surface, {10, 10, 8, 8}, {.scale = 0.5f, .blur = 0.06f});
  EXPECT_TRUE(small.has_soft());
}

// Each call to prewarm does at most one step: nothing while BUSY is set, else the build, else the
// soft copy of a layer already built.
TEST_F(LayerCache, PrewarmDoesOnePieceOfWorkPerRender) {
  const Painter painter = counting_box();
  layer_for(canvas.surface, 1, {0, 0, 4, 4}, false, painter);
  ASSERT_TRUE(BUSY);
  prewarm(canvas.surface, 2, {0, 0, 4, 4}, false, painter);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(CACHE.size(), 1u);

  BUSY = false;  // the next render
  prewarm(canvas.surface, 2, {0, 0, 4, 4}, false, painter);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(CACHE.size(), 2u);
  EXPECT_FALSE(CACHE[1].layer->has_soft());

  BUSY = false;
  prewarm(canvas.surface, 2, {0, 0, 4, 4}, false, painter);
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(CACHE[1].layer->has_soft());
  EXPECT_TRUE(BUSY);

  BUSY = false;
  // Without a key nothing could be kept, so the call does no work and leaves BUSY free for others.
  prewarm(canvas.surface, std::nullopt, {0, 0, 4, 4}, false, painter);
  EXPECT_FALSE(BUSY);
}

TEST_F(LayerCache, PaintingOverLeavesTheCachedLayerAlone) {
  const auto base = layer_for(canvas.surface, 1, {10.5f, 3, 8, 8}, true, counting_box());
  ASSERT_TRUE(base);
  // The bytes are copied out first, because a view into the layer would change along with it and
  // hide a stray write.
  const std::vector<std::uint8_t> before(base->pixmap().pixels().begin(), base->pixmap().pixels().end());
  draw::Rect drawn_at{};
  const auto over = base->over(canvas.surface, {10.5f, 3, 8, 8}, [&](draw::Surface& s, draw::Rect box) {
    drawn_at = box;
    s.paint(draw::rect(0, 0, 2, 2), draw::Solid{draw::Color::of({0, 0, 255})}, false);
  });
  ASSERT_TRUE(over);
  // The box lands where the cached picture was drawn: the trim moved the offset to the box.
  EXPECT_EQ(drawn_at.x, 0.5f - base->offset().x);
  EXPECT_EQ(drawn_at.y, 0 - base->offset().y);
  EXPECT_EQ(std::vector<std::uint8_t>(base->pixmap().pixels().begin(), base->pixmap().pixels().end()), before);
  EXPECT_EQ(over->pixmap().pixels()[2], 255);
  EXPECT_EQ(over->offset(), base->offset());
  // over made the base's soft copy and shares it, as the equal ids show, so paint added by over is
  // absent from the soft picture. This check must come before the call to soft below, which would
  // make the copy itself.
  EXPECT_TRUE(base->has_soft());
  EXPECT_EQ(over->soft()->id(), base->soft()->id());
}

}  // namespace
}  // namespace stage_overlay::layer
