// Flipbook atlases from folders of PNG frames or one atlas picture, with
// their density and motion atlases, the emission averages, and the two
// scene-set listings (PNG frames, backdrop sets).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/orbit.hpp"
#include "core/vfx.hpp"
#include "render/detail/cine/vfx/atlas.hpp"
#include "render/detail/cine/vfx/frame_folders.hpp"
#include "render/detail/cine/vfx/state.hpp"
#include "small_values.hpp"
#include "test_support/png_file.hpp"
#include "test_support/temp_dir.hpp"

namespace render_test {
namespace {

namespace fs = std::filesystem;
namespace vfx = render::cine::vfx;
using Rgba = std::array<std::uint8_t, 4>;

using render_test::write_bytes;

// A PNG of one colour.
void write_png(const fs::path& path, std::uint32_t width, std::uint32_t height, Rgba colour) {
  // Sizes are widened to size_t before multiplying, so the product is not cut to 32 bits. The
  // pixels are 8-bit RGBA without row padding, and the vector is moved into the encoder's input
  // because it is not needed afterwards.
  std::vector<std::uint8_t> rows;
  rows.reserve(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < std::size_t{width} * height; ++i) rows.insert(rows.end(), colour.begin(), colour.end());
  write_bytes(path, test_support::encode_png({width, height, PNG_COLOR_TYPE_RGB_ALPHA, 8, std::move(rows)}));
}

// Coordinates are in whole-atlas texels, not within a tile. Rows are tightly packed at four bytes
// per texel: in an atlas 6 wide, (3, 5) starts at byte (5 * 6 + 3) * 4 = 132. There is no bounds
// check, so callers must stay inside the atlas.
Rgba texel(const vfx::AtlasPixels& atlas, std::size_t x, std::size_t y) {
  const std::size_t at = (y * atlas.width + x) * 4;
  return {atlas.rgba[at], atlas.rgba[at + 1], atlas.rgba[at + 2], atlas.rgba[at + 3]};
}

// No grid is given, so the builder works it out from the number of frames; `frames` limits how
// many are taken.
vfx::AtlasSource folder_source(const fs::path& dir, std::optional<std::uint32_t> frames = std::nullopt) {
  return {.src = dir, .frames = frames};
}

// Case is ignored, and the extension follows the filesystem rules: ".png" is a file name that
// starts with a dot and has no extension, while "..png" has the stem "." and the extension ".png".
TEST(PngFrames, OnlyAThreeLetterPngExtensionCounts) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"a.PNG", true}, {"b.png", true},  {"b.Png", true},    {"c.jpg", false},  {"notes", false},
      {".png", false}, {"x.pngs", false}, {"x.pn", false},   {"d.png.txt", false}, {"..png", true},
  };
  for (const auto& [name, listed] : cases) EXPECT_EQ(render::cine::vfx::has_png_extension(name), listed) << name;

  // The files hold a single "x", so being listed depends on the name; the contents are not
  // examined at this stage.
  test_support::TempDir dir;
  for (const char* name : {"a.PNG", "b.png", "c.jpg", "notes", ".png", "x.pngs", "x.pn"}) {
    std::ofstream(dir.path() / name) << "x";
  }
  auto listed = render::cine::vfx::list_png_frames(fs::directory_iterator(dir.path()));
  // Directory iteration has no guaranteed order, so the list is sorted before it is compared.
  std::ranges::sort(listed);
  EXPECT_EQ(listed, (std::vector<fs::path>{dir.path() / "a.PNG", dir.path() / "b.png"}));
}

// The elements sit at a 0, b 1 and 2, c 3, d 4. The first set names d before b, giving {4, 1, 2}:
// member order wins over scene order, a repeated name contributes every match, and an unknown one
// adds nothing.
TEST(BackdropSets, MembersConcatenateInMemberOrder) {
  core::scene::Scene scene;
  for (const char* name : {"a", "b", "b", "c", "d"}) scene.elements.emplace_back(core::vfx::Vfx{.name = name});
  const std::vector<core::face_worlds::BackdropSet> sets{
      {"first", {"vfx:d", "vfx:b", "vfx:nothing"}},
      {"empty", {"vfx:nothing"}},
  };
  // A set without matches keeps its place as an empty list, so result i still belongs to set i.
  EXPECT_EQ(render::cine::vfx::resolve_backdrop_sets(sets, scene),
            (std::vector<std::vector<std::size_t>>{{4, 1, 2}, {}}));
  EXPECT_TRUE(render::cine::vfx::resolve_backdrop_sets({}, scene).empty());
}

// The grids are as near to square as possible: columns are the square root of the count rounded
// up, and rows are what is needed to hold the rest. Five frames give 3 columns and 2 rows, ten
// give 4 and 3.
TEST(FolderAtlas, FramesFillTheGridRowByRowInPathOrder) {
  struct Case {
    std::uint32_t frames;
    std::uint32_t cols, rows;
  };
  for (const Case& c : {Case{1, 1, 1}, Case{5, 3, 2}, Case{10, 4, 3}}) {
    test_support::TempDir dir;
    for (std::uint32_t i = 0; i < c.frames; ++i) {
      // The zero-padded number makes path order equal to frame order, and the red value 10 * (i +
      // 1) identifies the frame in the atlas.
      write_png(dir.path() / fmt::format("f{:02}.png", i), 2, 3, {static_cast<std::uint8_t>(10 * (i + 1)), 0, 0, 255});
    }
    auto atlas = vfx::build_atlas(folder_source(dir.path()), 8192);
    ASSERT_TRUE(atlas) << atlas.error();
    EXPECT_EQ(atlas->cols, c.cols) << c.frames;
    EXPECT_EQ(atlas->rows, c.rows) << c.frames;
    EXPECT_EQ(atlas->frame_count, c.frames);
    EXPECT_EQ(atlas->width, 2 * c.cols);
    EXPECT_EQ(atlas->height, 3 * c.rows);
    // Reads the bottom right texel of each 2 x 3 tile, so a wrong offset or a cut frame shows. In
    // the 3 x 2 grid tile 4 is column 1, row 1 and is read at (3, 5). Tiles past the last frame
    // must be transparent black.
    for (std::uint32_t tile = 0; tile < c.cols * c.rows; ++tile) {
      const Rgba expected =
          tile < c.frames ? Rgba{static_cast<std::uint8_t>(10 * (tile + 1)), 0, 0, 255} : Rgba{0, 0, 0, 0};
      EXPECT_EQ(texel(*atlas, (tile % c.cols) * 2 + 1, (tile / c.cols) * 3 + 2), expected) << tile;
    }
  }
}

// Paths compare character by character: "A" sorts before "f", and frame_10 before frame_2 because
// '1' is less than '2'. Numbers in frame names therefore need zero padding to play in numeric
// order.
TEST(FolderAtlas, PathOrderCaseAndFrameLimits) {
  test_support::TempDir dir;
  write_png(dir.path() / "frame_2.png", 1, 1, {2, 0, 0, 255});
  write_png(dir.path() / "frame_10.png", 1, 1, {10, 0, 0, 255});
  write_png(dir.path() / "A.PNG", 1, 1, {1, 0, 0, 255});
  // This file really is a PNG; it is left out because of its extension alone.
  write_png(dir.path() / "c.jpg", 1, 1, {3, 0, 0, 255});
  std::ofstream(dir.path() / "d.png.txt") << "not a picture";
  auto atlas = vfx::build_atlas(folder_source(dir.path()), 8192);
  ASSERT_TRUE(atlas) << atlas.error();
  ASSERT_EQ(atlas->frame_count, 3u);
  EXPECT_EQ(texel(*atlas, 0, 0)[0], 1);   // A.PNG
  EXPECT_EQ(texel(*atlas, 1, 0)[0], 10);  // frame_10.png before frame_2.png
  EXPECT_EQ(texel(*atlas, 0, 1)[0], 2);

  auto two = vfx::build_atlas(folder_source(dir.path(), 2), 8192);
  ASSERT_TRUE(two) << two.error();
  EXPECT_EQ(two->frame_count, 2u);

  // A limit of 0 leaves a folder with no frames and is reported like an empty one, whereas a
  // single atlas picture raises 0 to one frame.
  EXPECT_EQ(vfx::build_atlas(folder_source(dir.path(), 0), 8192).error(),
            fmt::format("vfx {}: no PNG frames in the folder", dir.path().string()));
}

// The limit cuts 2000 files to 1024, which fill a 32 x 32 grid exactly.
TEST(FolderAtlas, AtMost1024FramesAreTaken) {
  test_support::TempDir dir;
  for (int i = 0; i < 2000; ++i) write_png(dir.path() / fmt::format("f{:04}.png", i), 1, 1, {1, 2, 3, 255});
  auto atlas = vfx::build_atlas(folder_source(dir.path()), 8192);
  ASSERT_TRUE(atlas) << atlas.error();
  EXPECT_EQ(atlas->frame_count, 1024u);
  EXPECT_EQ(atlas->cols, 32u);
  EXPECT_EQ(atlas->rows, 32u);
}

// The expected texts also fix the order of the checks. The huge folder breaks three rules at once,
// the memory cap, the texture limit and equal frame sizes, and the cap is the one reported.
TEST(AtlasChecks, SizesAreRefusedOnTheHeaderBeforeDecoding) {
  test_support::TempDir dir;
  const fs::path huge_folder = dir.path() / "huge";
  fs::create_directories(huge_folder);
  // Only the header is real: a decode would fail with the decoder's text.
  write_bytes(huge_folder / "a.png", test_support::png_claiming(20000, 20000));
  // The second frame makes the grid two columns wide: 40000 x 20000 x 4 bytes is 3051.7 MiB,
  // printed as 3051 because the fraction is dropped.
  write_png(huge_folder / "b.png", 4, 4, {1, 1, 1, 255});

  const fs::path mixed = dir.path() / "mixed";
  fs::create_directories(mixed);
  write_png(mixed / "a.png", 4, 4, {1, 1, 1, 255});
  // A frame of another size is reported with the path of that frame, not of the folder, so the
  // message points to the file to export again.
  write_bytes(mixed / "b.png", test_support::png_claiming(5, 4));

  // 4096 x 4097 is one row over the cap: 4096 x 4096 x 4 bytes is exactly 64 MiB. The message
  // still reads "needs 64 MiB" because the excess is lost in the rounding down.
  write_bytes(dir.path() / "tall.png", test_support::png_claiming(4096, 4097));
  // At 12,000 bytes this picture is far below the memory cap, so with a limit of 256 its width of
  // 300 is what gets it refused.
  write_bytes(dir.path() / "wide.png", test_support::png_claiming(300, 10));
  write_png(dir.path() / "atlas.png", 4, 4, {1, 1, 1, 255});
  write_bytes(dir.path() / "density.png", test_support::png_claiming(4, 5));
  write_bytes(dir.path() / "motion.png", test_support::png_claiming(5, 4));

  const auto at = [&](const char* name) { return dir.path() / name; };
  struct Case {
    vfx::AtlasSource source;
    std::uint32_t limit;
    std::string error;
  };
  const std::vector<Case> cases{
      {folder_source(huge_folder), 8192,
       fmt::format("vfx {}: atlas 40000x20000 needs 3051 MiB, over the per-element cap of 64 MiB; export fewer or "
                   "smaller frames",
                   huge_folder.string())},
      {folder_source(mixed), 8192,
       fmt::format("vfx {}: frame size differs from the first frame", (mixed / "b.png").string())},
      {{.src = at("tall.png")}, 8192,
       fmt::format("vfx {}: atlas 4096x4097 needs 64 MiB, over the per-element cap of 64 MiB; export fewer or smaller "
                   "frames",
                   at("tall.png").string())},
      {{.src = at("wide.png")}, 256,
       fmt::format("vfx {}: atlas 300x10 is larger than the GPU texture limit 256", at("wide.png").string())},
      {{.src = at("atlas.png"), .density = at("density.png")}, 8192,
       fmt::format("vfx {}: density atlas size differs from the emission atlas", at("density.png").string())},
      {{.src = at("atlas.png"), .motion = at("motion.png")}, 8192,
       fmt::format("vfx {}: motion atlas size differs from the emission atlas", at("motion.png").string())},
      {{.src = at("absent.png")}, 8192, fmt::format("vfx {}: No such file or directory", at("absent.png").string())},
  };
  for (const Case& c : cases) {
    auto atlas = vfx::build_atlas(c.source, c.limit);
    ASSERT_FALSE(atlas) << c.error;
    EXPECT_EQ(atlas.error(), c.error);
  }
}

// A single picture keeps the grid from its record, here 4 x 2 tiles of one texel. The frame count
// is held between 1 and the 8 tiles: absent means all 8, 0 becomes 1 and 99 becomes 8.
TEST(FileAtlas, TheRecordsGridAndFrameCountClamped) {
  test_support::TempDir dir;
  write_png(dir.path() / "atlas.png", 4, 2, {1, 1, 1, 255});
  struct Case {
    std::optional<std::uint32_t> frames;
    std::uint32_t count;
  };
  for (const Case& c : {Case{std::nullopt, 8}, Case{0, 1}, Case{3, 3}, Case{99, 8}}) {
    auto atlas = vfx::build_atlas({.src = dir.path() / "atlas.png", .cols = 4, .rows = 2, .frames = c.frames}, 8192);
    ASSERT_TRUE(atlas) << atlas.error();
    EXPECT_EQ(atlas->cols, 4u);
    EXPECT_EQ(atlas->rows, 2u);
    EXPECT_EQ(atlas->frame_count, c.count);
  }
}

// With a motion atlas the texel no longer holds a colour: the emission shrinks to one grey value
// in red so that green and blue can carry the motion. The `motion` flag tells readers which of the
// two layouts they have.
TEST(FileAtlas, DensityAndMotionFoldIntoTheTexels) {
  test_support::TempDir dir;
  write_png(dir.path() / "atlas.png", 1, 1, {200, 100, 50, 255});
  write_png(dir.path() / "density.png", 1, 1, {40, 0, 0, 255});
  write_png(dir.path() / "motion.png", 1, 1, {128, 30, 0, 255});
  auto atlas = vfx::build_atlas({.src = dir.path() / "atlas.png",
                                 .density = dir.path() / "density.png",
                                 .motion = dir.path() / "motion.png"},
                                8192);
  ASSERT_TRUE(atlas) << atlas.error();
  EXPECT_TRUE(atlas->motion);
  // Grey (77·200 + 150·100 + 29·50) >> 8 = 124; the motion's red and green; the density's red as alpha.
  EXPECT_EQ(texel(*atlas, 0, 0), (Rgba{124, 128, 30, 40}));
}

TEST(VfxFrames, EveryFourthTexelWeightedByAlpha) {
  // Two 5 x 1 frames side by side: samples at x 0 and 4 of each tile.
  std::vector<std::uint8_t> rgba(10 * 4, 0);
  const auto put = [&](std::size_t x, Rgba c) { std::copy(c.begin(), c.end(), rgba.begin() + x * 4); };
  // Frame 0 sums red 1 x 1 and green 1 x 0.2 (alpha 51 of 255), then divides by the two samples:
  // 0.5 and 0.1. The divisor is the number of samples, not the sum of alpha, so transparent texels
  // darken the average.
  put(0, {255, 0, 0, 255});
  put(1, {255, 255, 255, 255});  // not sampled
  put(4, {0, 255, 0, 51});
  // The first sampled texel of the second frame; its other one, at x 9, stays transparent, so the
  // average is 0.5.
  put(5, {255, 255, 255, 255});
  const auto plain = vfx::vfx_frames(2, 5, 1, rgba, 10, false, 2);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_NEAR(plain[0][0], 0.5f, 1e-6f);
  EXPECT_NEAR(plain[0][1], 0.1f, 1e-6f);
  EXPECT_NEAR(plain[0][2], 0.0f, 1e-6f);
  EXPECT_NEAR(plain[1][0], 0.5f, 1e-6f);
  // In the motion layout red is the grey value, so all three results come from red, weighted by
  // alpha: (1 + 0) / 2 = 0.5. Green and blue hold motion there and must not reach the emission.
  const auto grey = vfx::vfx_frames(2, 5, 1, rgba, 10, true, 1);
  EXPECT_NEAR(grey[0][0], 0.5f, 1e-6f);
  EXPECT_NEAR(grey[0][1], 0.5f, 1e-6f);
  EXPECT_NEAR(grey[0][2], 0.5f, 1e-6f);
  // A tile without texels has no samples; the result must be black and not the NaN of 0 / 0.
  EXPECT_EQ(vfx::vfx_frames(1, 0, 0, {}, 0, false, 1), (std::vector<std::array<float, 3>>{{0, 0, 0}}));
}

TEST(OrbitSeed, TheRecordsSeedElseTheSceneSeedAndIndexOnly) {
  // One splitmix64 step written out, so the expected seed does not depend on the code under test.
  const auto step = [](std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  const core::vfx::Orbit unseeded;
  const std::uint64_t scene_seed = 0x1234'5678'9ABC'DEF0ull;
  // The element index goes into the upper 32 bits before mixing, so orbits in one scene get
  // different seeds.
  EXPECT_EQ(vfx::orbit_seed(unseeded, scene_seed, 3), step(scene_seed ^ (3ull << 32)));
  core::vfx::Orbit other = unseeded;
  // Changing another field, here the count, must leave the derived seed alone; otherwise editing
  // an orbit would reshuffle it.
  other.count = 40;
  EXPECT_EQ(vfx::orbit_seed(other, scene_seed, 3), vfx::orbit_seed(unseeded, scene_seed, 3));
  EXPECT_NE(vfx::orbit_seed(unseeded, scene_seed, 4), vfx::orbit_seed(unseeded, scene_seed, 3));
  // A seed of 0 is a seed that was given, so it is returned unmixed; testing it for non-zero
  // instead of presence would break this.
  other.seed = 0;
  EXPECT_EQ(vfx::orbit_seed(other, scene_seed, 3), 0u);
}

}  // namespace
}  // namespace render_test
