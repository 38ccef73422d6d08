// Our own per-pixel code of the blurred backdrop, byte for byte, and the
// process-wide cache of blurred images.
#include "stage_overlay/classic/pixels.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <thread>
#include <vector>

#include "stage_overlay/classic/blur_cache.hpp"

namespace stage_overlay::classic {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One box pass written the slow way: every output sums its 11 clamped
// neighbours afresh.
Bytes slow_pass(const Bytes& in, std::uint32_t w, std::uint32_t h, bool rows) {
  // Output goes to a separate buffer, so a pixel already blurred is never read as a neighbour
  // within the same pass.
  Bytes out(in.size());
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int k = -5; k <= 5; ++k) {
          // Clamping repeats the edge pixel: at x = 0, the six offsets from -5 to 0 all read
          // column 0.
          const int sx = rows ? std::clamp<int>(static_cast<int>(x) + k, 0, static_cast<int>(w) - 1) : x;
          const int sy = rows ? y : std::clamp<int>(static_cast<int>(y) + k, 0, static_cast<int>(h) - 1);
          sum += in[(static_cast<std::size_t>(sy) * w + sx) * 4 + c];
        }
        // Adding 5 before dividing by 11 rounds to the nearest value, and eleven samples of 255
        // still give 255.
        out[(std::size_t{y} * w + x) * 4 + c] = static_cast<std::uint8_t>((sum + 5) / 11);
      }
    }
  }
  return out;
}

// With 7 rows the 11-pixel window sticks out at both ends at once in the middle row, a case a
// sliding sum can get wrong. Each pass rounds to bytes, so the order of rows and columns can show
// in the result. The fixed seed gives the same image on each run.
TEST(ClassicPixels, BoxBlurMatchesThreePassesOfRowsThenColumns) {
  constexpr std::uint32_t w = 13, h = 7;
  Bytes image(w * h * 4);
  std::mt19937 random(7);
  for (auto& b : image) b = static_cast<std::uint8_t>(random());
  Bytes expected = image;
  for (int pass = 0; pass < 3; ++pass) expected = slow_pass(slow_pass(expected, w, h, true), w, h, false);
  box_blur(image, w, h);
  EXPECT_EQ(image, expected);
}

// Equal samples must return exactly: (11 * 10 + 5) / 11 is 10, so repeated passes do not drift. In
// a 1 x 1 image every neighbour clamps to the one pixel.
TEST(ClassicPixels, BoxBlurKeepsAUniformImageAndASinglePixel) {
  Bytes uniform(5 * 3 * 4);
  for (std::size_t i = 0; i < uniform.size(); i += 4) std::ranges::copy(std::array<std::uint8_t, 4>{10, 20, 30, 40}, uniform.begin() + i);
  const Bytes before = uniform;
  box_blur(uniform, 5, 3);
  EXPECT_EQ(uniform, before);
  Bytes one = {200, 100, 50, 255};
  box_blur(one, 1, 1);
  EXPECT_EQ(one, (Bytes{200, 100, 50, 255}));
}

TEST(ClassicPixels, UpscaleInEighthsThenBlend) {
  // Two source pixels side by side, one row; the canvas is 8 x 2 and starts
  // opaque blue.
  const Bytes quarter = {80, 40, 0, 80, 160, 0, 160, 240};
  Bytes canvas(8 * 2 * 4);
  for (std::size_t i = 0; i < canvas.size(); i += 4) canvas[i + 2] = canvas[i + 3] = 255;
  upscale4_over(quarter, 2, 1, canvas, 8, 2);
  // Columns sample (2i - 3) / 8: the first two and last two take the edge
  // pixels, the middle four mix 7:1, 5:3, 3:5, 1:7.
  const std::array<std::array<int, 4>, 8> source = {{{80, 40, 0, 80},
                                                     {80, 40, 0, 80},
                                                     {90, 35, 20, 100},
                                                     {110, 25, 60, 140},
                                                     {130, 15, 100, 180},
                                                     {150, 5, 140, 220},
                                                     {160, 0, 160, 240},
                                                     {160, 0, 160, 240}}};
  // The source has a single row, so both canvas rows must be the same.
  for (std::uint32_t y = 0; y < 2; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      const auto& s = source[x];
      // The source is premultiplied, so only the canvas is scaled, by what the source alpha leaves
      // free. Column 0 has alpha 80, so keep is 175: blue becomes 0 + 175 and alpha 80 + 175 =
      // 255.
      const int keep = 255 - s[3];
      const std::array<int, 4> expected = {s[0], s[1], s[2] + (255 * keep + 127) / 255, s[3] + (255 * keep + 127) / 255};
      for (int c = 0; c < 4; ++c) EXPECT_EQ(canvas[(y * 8 + x) * 4 + c], expected[c]) << x << "," << y << " " << c;
    }
  }
}

// Alpha 128 leaves 127 of the blue, and 128 + 127 keeps the result opaque. A fully clear source
// must leave the destination as it was.
TEST(ClassicPixels, BlendOver) {
  const std::uint8_t source[4] = {100, 50, 0, 128};
  std::uint8_t destination[4] = {0, 0, 255, 255};
  blend_over(source, destination);
  EXPECT_EQ((std::array<int, 4>{destination[0], destination[1], destination[2], destination[3]}),
            (std::array<int, 4>{100, 50, 127, 255}));
  const std::uint8_t clear[4] = {0, 0, 0, 0};
  blend_over(clear, destination);
  EXPECT_EQ(destination[2], 127);
}

// The shade tells later which call made the image.
draw::Image image_of(std::uint8_t shade) {
  return *draw::Image::from_premultiplied(1, 1, {shade, shade, shade, 255});
}

// The maker runs only on a miss, so made counts the misses. After ids 1 to 4, the hit on 1 turns
// the order into 2, 3, 4, 1. Adding 5 then drops 2, although 1 was stored earlier.
TEST(ClassicBlurCache, KeepsFourAndMovesAHitToTheNewestPlace) {
  BlurCache cache;
  int made = 0;
  const auto get = [&](std::uint64_t id) {
    return cache.get({id, 1, 1}, [&] {
      ++made;
      return image_of(static_cast<std::uint8_t>(id));
    });
  };
  for (std::uint64_t id = 1; id <= 4; ++id) get(id);
  EXPECT_EQ(made, 4);
  EXPECT_EQ(get(1).pixels()[0], 1);  // a hit: nothing made
  EXPECT_EQ(made, 4);
  get(5);  // drops the oldest, which is now 2
  // The keys are listed from oldest to newest, so this shows the order of removal as well as the
  // contents.
  std::vector<std::uint64_t> ids;
  for (const BlurKey& k : cache.keys()) ids.push_back(k.picture);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{3, 4, 1, 5}));
  get(2);
  // Id 2 had been dropped, so it is made again: four first makes, then 5, then 2.
  EXPECT_EQ(made, 6);
  // The size is part of the key.
  cache.get({5, 2, 1}, [&] { ++made; return image_of(9); });
  EXPECT_EQ(made, 7);
}

// Six ids compete for four places and the threads start three ids apart, so images are made and
// dropped while both threads ask for them.
TEST(ClassicBlurCache, TwoDrawingThreads) {
  BlurCache cache;
  const auto work = [&](std::uint64_t offset) {
    for (int round = 0; round < 2000; ++round) {
      const std::uint64_t id = (round + offset) % 6;
      // The image is held by value, so its pixels can still be read after the other thread has
      // pushed the entry out of the cache.
      const draw::Image image = cache.get({id, 1, 1}, [&] { return image_of(static_cast<std::uint8_t>(id)); });
      ASSERT_EQ(image.pixels()[0], id);
    }
  };
  std::thread a(work, 0), b(work, 3);
  a.join();
  b.join();
  // The size is read only after both threads have ended, when the contents no longer change.
  EXPECT_LE(cache.keys().size(), BlurCache::kCapacity);
}

}  // namespace
}  // namespace stage_overlay::classic
