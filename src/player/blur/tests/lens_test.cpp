/*
 * Checks the lens blur at three levels: the disc tables and tile widths it is built from, its
 * output against a direct per-pixel computation, and its builds against each other byte for byte.
 * Planes are filled from seeded generators, so a failure repeats with the same data. Tests that
 * loop over the runnable builds cover AVX2 where the processor has it and the portable code
 * everywhere.
 */
#include "player/blur/lens.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "lens_kernel.hpp"
#include "lens_plan.hpp"
#include "lens_reference.hpp"
#include "player/blur/blur.hpp"

namespace player::blur {
namespace {

using testing_support::kReciprocals;
using testing_support::random_bytes;
using testing_support::reference_lens;

using LensFn = void (*)(std::span<std::uint8_t>, std::uint32_t, float, LensScratch&);

// One build's entry points by channel count. The count is a template parameter of the blur, so a
// test looping over counts at run time needs this table.
struct Build {
  const char* name;
  LensFn one, two, four;

  // Any count other than 1 or 2 gets the four-channel function, so callers must pass 1, 2 or 4.
  LensFn for_channels(unsigned channels) const { return channels == 1 ? one : channels == 2 ? two : four; }
};

const Build kPortable{"portable", lens<1>, lens<2>, lens<4>};
const Build kAvx2{"AVX2", lens_avx2<1>, lens_avx2<2>, lens_avx2<4>};

// The builds this processor can run.
std::vector<Build> runnable_builds() {
  // The AVX2 functions may be named on any processor but called just where this check passes.
  if (lens_build(base::cpu_features()) == LensBuild::Avx2) return {kPortable, kAvx2};
  return {kPortable};
}

// The plane is a copy and the scratch is new on each call, so the result depends on the arguments
// alone and the caller keeps its original.
std::vector<std::uint8_t> blurred(const Build& build, std::vector<std::uint8_t> plane, std::uint32_t width,
                                  unsigned channels, float radius) {
  LensScratch scratch;
  build.for_channels(channels)(plane, width, radius, scratch);
  return plane;
}

TEST(Disc, TablesAreasAndReciprocals) {
  EXPECT_EQ(disc(3), (std::vector<std::uint32_t>{3, 3, 2, 1}));
  // Pixels per disc. Radius 3 has half widths 3, 3, 2, 1, so its rows are 7, 7, 5 and 3 wide: 7 +
  // 2 x (7 + 5 + 3) = 37, and 65536 / 37 rounds to 1771.
  const std::uint32_t areas[] = {1, 9, 21, 37, 69, 97, 137, 177, 225};
  for (std::uint32_t r = 0; r <= 8; ++r) {
    const auto d = disc(r);
    // The centre row counts once; each other row counts twice, above and below it.
    std::uint32_t area = 2 * d[0] + 1;
    for (std::uint32_t k = 1; k <= r; ++k) area += 2 * (2 * d[k] + 1);
    EXPECT_EQ(area, areas[r]) << "radius " << r;
    EXPECT_EQ(disc_reciprocal(r), kReciprocals[r]) << "radius " << r;
  }
}

TEST(Lens, ColumnTiles) {
  struct Case {
    std::uint32_t width;
    unsigned channels;
    std::vector<std::uint32_t> want;
  };
  // A remainder shorter than half a tile joins the tile before it: 383 BGRA pixels are 256 + 127
  // and stay one tile, while 384 split into 256 and 128. The same holds for tiles of 1,024 luma
  // samples or 512 chroma pairs.
  const Case cases[] = {
      // BGRA: 256 pixels a tile.
      {200, 4, {200}}, {383, 4, {383}}, {384, 4, {256, 128}}, {540, 4, {256, 284}}, {1080, 4, {256, 256, 256, 312}},
      {640, 4, {256, 256, 128}},
      // NV12's planes: a 1080-pixel-wide picture's luma and chroma rows whole.
      {1080, 1, {1080}}, {1535, 1, {1535}}, {1536, 1, {1024, 512}}, {1920, 1, {1024, 896}}, {540, 2, {540}},
      {960, 2, {512, 448}}, {767, 2, {767}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> tiles;
    for (std::uint32_t x0 = 0; x0 < c.width; x0 = tile_end(x0, c.width, c.channels))
      tiles.push_back(tile_end(x0, c.width, c.channels) - x0);
    EXPECT_EQ(tiles, c.want) << "width " << c.width << ", " << c.channels << " channels";
    // The last tile can be longer than a regular one by the remainder it takes in, and must still
    // fit the stated maximum.
    for (std::uint32_t tile : tiles) EXPECT_LE(tile, max_tile(c.channels)) << "width " << c.width;
  }
}

struct EdgeCase {
  const char* name;
  std::uint32_t width, rows;
  unsigned channels;
  float radius;
  // A function rather than bytes, because the random plane is made anew for each build and case.
  std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>&)> want;
};

TEST(Lens, EdgeCases) {
  const auto unchanged = [](const std::vector<std::uint8_t>& plane) { return plane; };
  const auto as = [](std::uint32_t width, unsigned channels, std::uint32_t inner, std::uint32_t frac) {
    // Captures by value: the returned function outlives the parameters of the call that made it.
    return [=](const std::vector<std::uint8_t>& plane) { return reference_lens(plane, width, channels, inner, frac); };
  };
  // The fraction is rounded to the nearest 1/256: 0.001 x 256 = 0.26 becomes 0, 0.002 x 256 = 0.51
  // becomes 1, and 0.999 x 256 = 255.7 becomes 256, which carries into the next whole radius. The
  // shorter side then caps the radius, 12 pixels at 5 and 4 pixels at 1, with no fraction left. A
  // side under 4 leaves the plane as it is.
  const EdgeCase cases[] = {
      {"3 pixels wide", 3, 10, 1, 2.0f, unchanged},
      {"3 rows", 10, 3, 4, 2.0f, unchanged},
      {"radius 0", 16, 16, 1, 0.0f, unchanged},
      {"negative radius", 16, 16, 2, -3.0f, unchanged},
      {"radius 0.001 rounds to nothing", 16, 16, 1, 0.001f, unchanged},
      {"radius 0.002: 1/256 of the 3 x 3 square", 16, 16, 1, 0.002f, as(16, 1, 0, 1)},
      {"radius 0.999: the whole radius-1 disc", 16, 16, 2, 0.999f, as(16, 2, 1, 0)},
      {"radius 8 on 12 x 12 is radius 5", 12, 12, 4, 8.0f, as(12, 4, 5, 0)},
      {"4 x 4 takes at most radius 1", 4, 4, 1, 3.5f, as(4, 1, 1, 0)},
      {"radius 2.5", 21, 13, 2, 2.5f, as(21, 2, 2, 128)},
  };
  std::uint32_t seed = 1;
  for (const auto& build : runnable_builds())
    for (const auto& c : cases) {
      const auto plane = random_bytes(std::size_t{c.width} * c.rows * c.channels, seed++);
      EXPECT_EQ(blurred(build, plane, c.width, c.channels, c.radius), c.want(plane)) << c.name << ", " << build.name;
    }
}

TEST(Lens, Radius20OnAFullFrameIsRadius8) {
  const auto plane = random_bytes(1080 * 1920, 3);
  for (const auto& build : runnable_builds()) {
    // Both sides of this frame have room for a radius of 20, so the cap at 8 shown here does not
    // come from the plane's size.
    const auto capped = blurred(build, plane, 1080, 1, 20.0f);
    EXPECT_EQ(capped, blurred(build, plane, 1080, 1, 8.0f)) << build.name;
    // Two untouched planes would also be equal, so the blur must be seen to have acted.
    EXPECT_NE(capped, plane) << build.name;
  }
}

// Guards the rounding of the fixed-point average. Area times reciprocal is not exactly 65536 (21 x
// 3121 = 65541 for radius 2, 225 x 291 = 65475 for radius 8), yet 255 must come back as 255 and
// not as 254 or a wrapped 256.
TEST(Lens, FlatPlanesKeepTheirValue) {
  for (const auto& build : runnable_builds())
    for (unsigned channels : {1u, 2u, 4u})
      for (int value : {0, 1, 128, 254, 255})
        for (float radius : {0.002f, 0.3f, 1.0f, 2.5f, 5.333f, 8.0f}) {
          const std::vector<std::uint8_t> plane(std::size_t{40} * 20 * channels, std::uint8_t(value));
          EXPECT_EQ(blurred(build, plane, 40, channels, radius), plane)
              << build.name << ", " << channels << " channels of " << value << ", radius " << radius;
        }
}

// (255 x 1771 + 32768) >> 16 = 7 on the 37 pixels of the radius-3 disc.
TEST(Lens, ABrightPixelBecomesTheDisc) {
  // With the pixel at 5 in a plane of 12, the disc spans 2 to 8. Windows mirrored at a border
  // reach back no further than 3 or 8, so no pixel counts the bright one twice.
  constexpr std::uint32_t kSize = 12, kCentre = 5;
  const std::uint32_t half_width[] = {3, 3, 2, 1};
  for (const auto& build : runnable_builds()) {
    std::vector<std::uint8_t> plane(kSize * kSize, 0);
    plane[kCentre * kSize + kCentre] = 255;
    const auto out = blurred(build, plane, kSize, 1, 3.0f);
    int lit = 0;
    for (std::uint32_t y = 0; y < kSize; ++y)
      for (std::uint32_t x = 0; x < kSize; ++x) {
        // The coordinates are unsigned; without the casts a pixel left of or above the centre
        // would wrap to a huge distance.
        const auto dy = std::uint32_t(std::abs(int(y) - int(kCentre))), dx = std::uint32_t(std::abs(int(x) - int(kCentre)));
        // The row test comes first because the table has entries for distances 0 to 3 only.
        const bool inside = dy <= 3 && dx <= half_width[dy];
        lit += inside;
        EXPECT_EQ(out[y * kSize + x], inside ? 7 : 0) << "(" << x << ", " << y << "), " << build.name;
      }
    // Ties the expected shape to the disc's area, so a wrong half-width table here would show.
    EXPECT_EQ(lit, 37);
  }
}

// Every tile layout against the whole-plane computation, borders and tile
// seams included.
TEST(Lens, TilesGiveTheWholePlaneResult) {
  struct Case {
    std::uint32_t width, rows;
    unsigned channels;
    float radius;
    std::uint32_t inner, frac;
  };
  // Inner and frac are the radius worked out by hand: 2.6667 is 2 and 0.6667 x 256 = 170.7, so
  // 171. The row counts are large enough not to cap the radius; 18 rows leave 8 whole.
  const Case cases[] = {
      {383, 14, 1, 5.3334f, 5, 85}, {384, 18, 2, 8.0f, 8, 0}, {540, 10, 4, 2.6667f, 2, 171},
      {1080, 10, 1, 3.5f, 3, 128}, {1080, 18, 2, 7.9f, 7, 230}, {640, 12, 4, 0.75f, 0, 192},
      // Seams between the planar tiles of 1,024 samples.
      {1536, 14, 1, 5.3334f, 5, 85}, {1920, 18, 1, 8.0f, 8, 0}, {960, 14, 2, 2.6667f, 2, 171},
  };
  std::uint32_t seed = 50;
  for (const auto& build : runnable_builds())
    for (const auto& c : cases) {
      const auto plane = random_bytes(std::size_t{c.width} * c.rows * c.channels, seed++);
      EXPECT_EQ(blurred(build, plane, c.width, c.channels, c.radius),
                reference_lens(plane, c.width, c.channels, c.inner, c.frac))
          << c.width << " x " << c.rows << " x " << c.channels << " at " << c.radius << ", " << build.name;
    }
}

TEST(Lens, PortableAndAvx2GiveTheSameBytes) {
  if (lens_build(base::cpu_features()) != LensBuild::Avx2) GTEST_SKIP() << "this processor lacks AVX2";
  std::uint32_t seed = 100;
  // The widths run from the narrowest plane that is blurred to ones split into tiles: 383 BGRA
  // pixels are the widest single tile and 541 make two.
  for (unsigned channels : {1u, 2u, 4u})
    for (std::uint32_t width : {4u, 5u, 17u, 100u, 383u, 541u})
      for (std::uint32_t rows : {4u, 9u, 40u})
        for (float radius : {0.002f, 0.5f, 1.0f, 2.75f, 5.3333f, 8.0f}) {
          // The 3 extra bytes never complete a row, as the shortest row here is 4 bytes, so both
          // builds must also carry a partial row through unchanged.
          const auto plane = random_bytes(std::size_t{width} * rows * channels + 3, seed++);
          EXPECT_EQ(blurred(kAvx2, plane, width, channels, radius), blurred(kPortable, plane, width, channels, radius))
              << width << " x " << rows << " x " << channels << " at " << radius;
        }
}

// Where the processor has AVX-512 the AVX2 build takes rows 32 samples wide;
// their tails (widths that are not whole steps, narrow planes) fall back to
// the AVX2 rows. Both must give the same bytes.
TEST(Lens, TheWideRowsGiveTheAvx2RowsBytes) {
  if (!base::cpu_features().avx512_vbmi) GTEST_SKIP() << "this processor lacks AVX-512";
  std::uint32_t seed = 400;
  for (unsigned channels : {1u, 2u, 4u})
    for (std::uint32_t width : {4u, 19u, 64u, 100u, 383u, 541u, 1080u})
      for (std::uint32_t rows : {4u, 11u, 40u})
        for (float radius : {0.002f, 1.0f, 2.6667f, 5.3333f, 8.0f}) {
          const auto plane = random_bytes(std::size_t{width} * rows * channels + 3, seed++);
          auto wide = plane, narrow = plane;
          // Calls the shared walk with a chosen set of row functions, since the AVX2 entry points
          // pick the rows themselves. Each run has its own scratch.
          const auto walk = [&](std::vector<std::uint8_t>& p, const RowOps& ops) {
            LensScratch scratch;
            if (channels == 1) walk_lens<1>(p, width, radius, ops, scratch);
            if (channels == 2) walk_lens<2>(p, width, radius, ops, scratch);
            if (channels == 4) walk_lens<4>(p, width, radius, ops, scratch);
          };
          walk(wide, kAvx512Rows);
          walk(narrow, kAvx2Rows);
          EXPECT_EQ(wide, narrow) << width << " x " << rows << " x " << channels << " at " << radius;
        }
}

TEST(Lens, BytesAfterTheLastWholeRowAreKept) {
  for (const auto& build : runnable_builds())
    for (unsigned channels : {1u, 2u, 4u}) {
      auto plane = random_bytes(std::size_t{30} * 10 * channels, 7);
      // Long enough for the 1 + channels bytes used below, at most 5. That is more than one pixel
      // but far less than a row of 30.
      const std::vector<std::uint8_t> tail{1, 2, 3, 4, 5, 6, 7};
      // Computed before the tail is appended, so the expected rows come from the whole rows alone.
      const auto whole_rows = reference_lens(plane, 30, channels, 2, 0);
      plane.insert(plane.end(), tail.begin(), tail.begin() + 1 + channels);
      auto out = blurred(build, plane, 30, channels, 2.0f);
      // Compared before the resize below cuts the tail off.
      EXPECT_EQ(std::vector(out.end() - 1 - channels, out.end()), std::vector(tail.begin(), tail.begin() + 1 + channels));
      out.resize(whole_rows.size());
      EXPECT_EQ(out, whole_rows) << channels << " channels, " << build.name;
    }
}

// A scratch kept over planes of other sizes, channels and radii (each
// leaving larger or differently laid out values behind) gives every plane the
// bytes a fresh one does.
TEST(Lens, AKeptScratchGivesTheBytesOfAFreshOne) {
  struct Case {
    std::uint32_t width, rows;
    unsigned channels;
    float radius;
  };
  // The order matters: the largest plane runs first so that small ones follow on leftover values,
  // and its size returns last with another radius.
  const Case cases[] = {{541, 40, 4, 8.0f}, {17, 9, 1, 0.5f}, {383, 40, 2, 5.3333f}, {100, 4, 4, 1.0f},
                        {1080, 11, 1, 2.75f}, {5, 40, 2, 8.0f}, {541, 40, 4, 2.6667f}};
  for (const auto& build : runnable_builds()) {
    LensScratch kept;
    std::uint32_t seed = 900;
    for (const Case& c : cases) {
      auto plane = random_bytes(std::size_t{c.width} * c.rows * c.channels, seed++);
      // Must come before the next call, which blurs the plane in place; this one works on a copy.
      const auto fresh = blurred(build, plane, c.width, c.channels, c.radius);
      build.for_channels(c.channels)(plane, c.width, c.radius, kept);
      EXPECT_EQ(plane, fresh) << c.width << " x " << c.rows << " x " << c.channels << " at " << c.radius << ", "
                              << build.name;
    }
  }
}

}  // namespace
}  // namespace player::blur
