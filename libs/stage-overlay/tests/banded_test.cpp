#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/fork_join.hpp"
#include "draw_fixture.hpp"
#include "stage_overlay/elements/banded.hpp"

namespace stage_overlay::elements {
namespace {

using draw::testing::Canvas;
using draw::testing::theme_named;

TEST(Bands, SmallPicturesTakeOneBand) {
  struct Case {
    std::uint32_t w, h;
    std::size_t threads, count;
  };
  for (const Case& c : {Case{447, 447, 8, 1}, Case{500, 399, 8, 1}, Case{448, 448, 8, 8}, Case{500, 400, 8, 8},
                        Case{500, 400, 3, 3}, Case{500, 400, 1, 1}})
    EXPECT_EQ(band_count(c.w, c.h, c.threads), c.count) << c.w << "x" << c.h << " on " << c.threads;
  EXPECT_GE(band_threads(), 1u);
  EXPECT_LE(band_threads(), 8u);
}

TEST(Bands, RowsAreCutEvenlyWithAShorterLastBand) {
  std::vector<Band> eight(8);
  for (std::uint32_t i = 0; i < 8; ++i) eight[i] = {i * 125, 125};
  EXPECT_EQ(bands(1000, 8), eight);
  EXPECT_EQ(bands(1000, 3), (std::vector<Band>{{0, 334}, {334, 334}, {668, 332}}));
  EXPECT_EQ(bands(3, 8), (std::vector<Band>{{0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(bands(7, 1), (std::vector<Band>{{0, 7}}));
}

// A picture with detail everywhere, so that sampling differences show.
draw::Image busy_picture(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t* px = &rgba[(std::size_t{y} * w + x) * 4];
      px[0] = static_cast<std::uint8_t>(x * 7 + y);
      px[1] = static_cast<std::uint8_t>(y * 5);
      px[2] = static_cast<std::uint8_t>((x ^ y) * 3);
      px[3] = static_cast<std::uint8_t>(128 + (x + y) % 128);
    }
  return *draw::Image::from_rgba(w, h, std::move(rgba));
}

// The largest difference of any channel between two pictures.
int max_difference(const Canvas& a, const Canvas& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) worst = std::max(worst, std::abs(a.pixels[i] - b.pixels[i]));
  return worst;
}

TEST(Banded, LargeLayerDrawGivesTheSameBytesInBandsAsInOne) {
  const draw::Image picture = busy_picture(500, 420);
  const draw::Rect at{31.3f, 17.8f, 500, 420};
  // Unscaled layers are copies and come out exact; bilinear sampling is the
  // rasterizer's, whose fast paths may round up to two levels differently on a
  // smaller target (a misplaced band would differ by far more on this picture).
  struct Case {
    float scale;
    int tolerance;
  };
  for (auto [scale, tolerance] : {Case{1.0f, 0}, Case{1.13f, 2}}) {
    Canvas one(620, 480, theme_named("glass"));
    Canvas several(620, 480, theme_named("glass"));
    Canvas through_layer(620, 480, theme_named("glass"));
    const auto painter = draw::layer_painter(picture, at, 0.9f, scale);
    base::ForkJoin pool("band-test", 8);
    banded(one.surface, one.theme, painter, 1, pool);
    banded(several.surface, several.theme, painter, 8, pool);
    through_layer.surface.layer(picture, at, 0.9f, scale);
    EXPECT_LE(max_difference(several, one), tolerance) << "scale " << scale;
    EXPECT_LE(max_difference(through_layer, one), tolerance) << "scale " << scale;
    EXPECT_NE(one.at(300, 200)[3], 0);
  }
}

// The bands wait for each other, so they can only finish drawn at the same time on three threads.
TEST(Banded, BandsRunAtOnceOnSeparateSurfacesOfTheirOwnRows) {
  Canvas c(500, 400, theme_named("glass"));
  base::ForkJoin pool("band-test", 3);
  std::barrier all_in(3);
  std::mutex lock;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;  // first row, rows
  std::set<std::thread::id> threads;
  banded(c.surface, c.theme,
         [&](draw::Surface& band) {
           all_in.arrive_and_wait();
           std::lock_guard guard(lock);
           seen.emplace_back(band.first_row(), band.height());
           threads.insert(std::this_thread::get_id());
           EXPECT_FLOAT_EQ(band.unit(), std::min(500.0f, static_cast<float>(band.height())) / 135);
         },
         3, pool);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 134}, {134, 134}, {268, 132}}));
  EXPECT_EQ(threads.size(), 3u);
}

TEST(Banded, DrawCompletesWithFewerBandThreadsThanBands) {
  const auto paint_all = [](draw::Surface& band) {
    // Whole-picture coordinates: a diagonal split across every band.
    const draw::Point corners[] = {{0, 0}, {500, 400}, {0, 400}};
    band.paint(draw::polygon(corners), draw::Solid{draw::Color::of({20, 200, 90})}, false);
  };
  Canvas expected(500, 400, theme_named("glass"));
  base::ForkJoin alone("band-test", 1);  // as when no band thread could start
  banded(expected.surface, expected.theme, paint_all, 1, alone);

  base::ForkJoin three("band-test", 3);
  for (base::ForkJoin* pool : {&alone, &three}) {
    Canvas c(500, 400, theme_named("glass"));
    banded(c.surface, c.theme, paint_all, 8, *pool);
    EXPECT_EQ(c.pixels, expected.pixels) << pool->workers() << " band threads";
  }
  EXPECT_EQ(expected.at(10, 390)[1], 200);
  EXPECT_EQ(expected.at(490, 10)[3], 0);
}

// A large picture drawn inside a band (a layer within a built picture) is drawn
// by that band's thread instead of starting band threads of its own.
TEST(Banded, APictureInsideABandIsDrawnByTheBandsThread) {
  Canvas c(1000, 1000, theme_named("glass"));
  base::ForkJoin pool("band-test", 2);
  std::mutex lock;
  std::map<std::thread::id, int> inner_by_outer_thread;
  banded(c.surface, c.theme,
         [&](draw::Surface& band) {
           const auto outer = std::this_thread::get_id();
           banded(band, band.theme(), [&](draw::Surface& inner) {
             std::lock_guard guard(lock);
             EXPECT_EQ(std::this_thread::get_id(), outer);
             EXPECT_EQ(inner.height(), band.height()) << "the band is drawn whole";
             ++inner_by_outer_thread[outer];
           });
         },
         2, pool);
  int inner_draws = 0;
  for (const auto& [thread, draws] : inner_by_outer_thread) inner_draws += draws;
  EXPECT_EQ(inner_draws, 2);
}

}  // namespace
}  // namespace stage_overlay::elements
