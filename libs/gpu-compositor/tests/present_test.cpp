// Drawing the output into surfaces a sink lends.
#include <fmt/format.h>

#include "camcore/surface.hpp"
#include "compositor_fixture.hpp"

namespace gpu_compositor::testing {
namespace {

using CompositorPresent = CompositorTest;

// Reports a failed creation as a test failure but still returns, with null, so callers check the
// result before using it.
std::unique_ptr<camcore::SharedSurface> surface(long width, long height, std::uint32_t format = camcore::kPixelBGRA) {
  auto made = camcore::SharedSurface::create(width, height, format);
  EXPECT_TRUE(made) << made.error();
  return made ? std::move(*made) : nullptr;
}

TEST_F(CompositorPresent, DrawsTheOutputIntoTheSurfaceAsBgra) {
  gpu().settings.surface_only = true;
  // Left half blue, right half orange, so rows and sides are told apart.
  std::vector<std::uint8_t> camera = solid(4, 2, 255, 0, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x) {
      std::uint8_t* px = camera.data() + (y * 4 + x) * 4;
      // Bytes are blue, green, red: 0, 128, 255 is orange.
      px[0] = 0, px[1] = 128, px[2] = 255;
    }
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(gpu().compose({camera, 4, 2}, Transform{}, std::nullopt, out, nullptr));
  auto s = surface(kOutW, kOutH);
  ASSERT_TRUE(s);
  ASSERT_TRUE(gpu().present(s.get()));
  // Steps by the surface's own stride, which may be longer than four bytes per pixel of width.
  const auto pixel = [&](long x, long y) { return s->data() + y * s->stride() + x * 4; };
  // The first, a middle and the last row are read, each near the left and right side, so a shift
  // that builds up from row to row would show.
  for (long y : {0L, 960L, 1919L}) {
    EXPECT_EQ(pixel(10, y)[0], 255) << y;
    EXPECT_EQ(pixel(10, y)[2], 0) << y;
    EXPECT_EQ(pixel(1070, y)[0], 0) << y;
    EXPECT_NEAR(pixel(1070, y)[1], 128, 1) << y;
    EXPECT_EQ(pixel(1070, y)[2], 255) << y;
    EXPECT_EQ(pixel(1070, y)[3], 255) << y;
  }
  EXPECT_EQ(gpu().present_cache_size(), 1u);
  ASSERT_TRUE(gpu().present(s.get()));
  // The cache goes by surface, so drawing into one it already holds adds no entry.
  EXPECT_EQ(gpu().present_cache_size(), 1u);  // the same surface again
}

TEST_F(CompositorPresent, RefusesSurfacesOfAnotherFormatOrSize) {
  // Each surface is wrong in one respect only: this one has the right size, and the next has the
  // default BGRA format.
  auto nv12 = surface(kOutW, kOutH, 0x3231564e);
  auto small = surface(720, 1280);
  ASSERT_TRUE(nv12 && small);
  auto wrong_format = gpu().present(nv12.get());
  ASSERT_FALSE(wrong_format);
  EXPECT_EQ(wrong_format.error(), "camera surface is 1080x1920 format 3231564e, expected 1080x1920 BGRA");
  auto wrong_size = gpu().present(small.get());
  ASSERT_FALSE(wrong_size);
  EXPECT_EQ(wrong_size.error(), "camera surface is 720x1280 format 41524742, expected 1080x1920 BGRA");
  auto none = gpu().present(nullptr);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "camera frame has no surface");
  // The compositor keeps working with a proper surface.
  auto good = surface(kOutW, kOutH);
  EXPECT_TRUE(gpu().present(good.get()));
}

TEST_F(CompositorPresent, ANinthSurfaceEmptiesTheCache) {
  std::vector<std::unique_ptr<camcore::SharedSurface>> surfaces;
  // The loop includes its limit, so there is one surface more than the cache can hold.
  for (std::size_t i = 0; i <= kPresentCacheSize; ++i) surfaces.push_back(surface(kOutW, kOutH));
  // Counts the surfaces used so far. The loop below watches the cache's size rather than a fixed
  // number of calls, so it also fills a cache that already holds some entries.
  std::size_t next = 0;
  while (gpu().present_cache_size() < kPresentCacheSize) ASSERT_TRUE(gpu().present(surfaces.at(next++).get()));
  // Surfaces already held are drawn into without growing the cache.
  ASSERT_TRUE(gpu().present(surfaces[0].get()));
  EXPECT_EQ(gpu().present_cache_size(), kPresentCacheSize);
  // `next` points at the first surface not yet presented. Finding the cache full, the compositor
  // empties it and keeps only this one, hence the size of 1.
  ASSERT_TRUE(gpu().present(surfaces.at(next).get()));
  EXPECT_EQ(gpu().present_cache_size(), 1u);
}

}  // namespace
}  // namespace gpu_compositor::testing
