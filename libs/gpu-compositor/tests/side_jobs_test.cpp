// Probes, thumbnail strips and the stinger slots on lavapipe.
#include <chrono>
#include <thread>

#include "compositor_fixture.hpp"

namespace gpu_compositor::testing {
namespace {

using SideJobs = CompositorTest;

// Takes the probe once its read-back has arrived (a generous bound).
std::optional<std::pair<std::uint32_t, std::uint32_t>> take_when_ready(Compositor& gpu, std::uint32_t key,
                                                                        std::vector<std::uint8_t>& out) {
  // The bound uses the steady clock, so a change of the system time can neither cut the wait short
  // nor prolong it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // An empty result here means the read-back has not arrived yet, so the loop lets the device
    // work for up to 50 ms and asks again. The wait's own result is dropped because only the probe
    // or the deadline ends the loop.
    if (auto taken = gpu.probe_take(key, out)) return taken;
    (void)gpu.device().wait(std::nullopt, std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

// A picture whose left half is red and right half blue.
std::vector<std::uint8_t> red_blue(std::uint32_t w, std::uint32_t h) {
  // The colour arguments of solid go in as blue, green, red, so 0, 0, 255 is red. The loop below
  // then swaps bytes 0 and 2 from column w / 2 on, leaving green and alpha as they were.
  auto px = solid(w, h, 0, 0, 255);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = w / 2; x < w; ++x) {
      std::uint8_t* p = &px[(std::size_t{y} * w + x) * 4];
      p[0] = 255;
      p[2] = 0;
    }
  return px;
}

// The third number of each expected size is the row length in bytes, rounded up to a multiple of
// 256. A width of 270 takes 270 x 4 = 1080 bytes and is padded to 1280, while 256 x 4 = 1024
// already fits.
TEST(ProbeSize, ScalesTheLongestSideAndPadsRows) {
  struct Case {
    std::uint32_t w, h, longest;
    ProbeSize want;
  } cases[] = {
      {1920, 1080, 256, {256, 144, 1024}},
      {1080, 1920, 480, {270, 480, 1280}},
      {3, 1, 2, {2, 1, 256}},        // 0.67 rounds to 1: never 0
      {5, 3, 2, {2, 1, 256}},        // 1.2 rounds down
      {4, 6, 3, {2, 3, 256}},        // a half rounds away from zero
      {1000, 10, 10, {10, 1, 256}},  // the short side is at least 1
  };
  for (const Case& c : cases) EXPECT_EQ(probe_size(c.w, c.h, c.longest), c.want) << c.w << "x" << c.h;
}

TEST_F(SideJobs, AProbeReturnsItsPictureAsBgraAtProbeSize) {
  const auto frame = solid(1920, 1080, 20, 120, 220);
  ASSERT_TRUE(gpu().probe_start(7, BgraFrame{frame, 1920, 1080}, 256));
  std::vector<std::uint8_t> out;
  const auto taken = take_when_ready(gpu(), 7, out);
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, std::pair(256u, 144u));
  // The bytes come out without row padding, 256 x 4 for each of the 144 rows.
  ASSERT_EQ(out.size(), 256u * 144 * 4);
  EXPECT_NEAR(out[0], 20, 1);
  EXPECT_NEAR(out[1], 120, 1);
  EXPECT_NEAR(out[2], 220, 1);
  EXPECT_EQ(out[3], 255);
  // Taken once; the probe stays for the next start of its key.
  EXPECT_FALSE(gpu().probe_take(7, out));
  EXPECT_EQ(gpu().probe_count(), 1u);
  // An empty keep list drops every probe. The compositor outlives a single test, and a later one
  // counts the probes that are left.
  gpu().keep_probes({});
}

TEST_F(SideJobs, ASecondStartOfABusyKeyDoesNothing) {
  const auto red = solid(64, 64, 0, 0, 255), blue = solid(32, 32, 255, 0, 0);
  ASSERT_TRUE(gpu().probe_start(1, BgraFrame{red, 64, 64}, 16));
  // Starting a busy key still reports success, so a true result does not mean that this picture
  // was taken. The 16 x 16 size below shows which start won, as the second would have given 8 x 8.
  ASSERT_TRUE(gpu().probe_start(1, BgraFrame{blue, 32, 32}, 8));
  std::vector<std::uint8_t> out;
  const auto taken = take_when_ready(gpu(), 1, out);
  ASSERT_TRUE(taken);
  EXPECT_EQ(*taken, std::pair(16u, 16u));
  EXPECT_NEAR(out[2], 255, 1);  // red: the first start's picture
  // Once collected the key starts again, with a new size.
  ASSERT_TRUE(gpu().probe_start(1, BgraFrame{blue, 32, 32}, 8));
  ASSERT_TRUE(take_when_ready(gpu(), 1, out));
  // A row of 8 pixels is 32 bytes, padded to 256 by probe_size, yet the result holds just 8 x 32 =
  // 256 bytes in total.
  EXPECT_EQ(out.size(), 8u * 8 * 4);
  EXPECT_NEAR(out[0], 255, 1);
  gpu().keep_probes({});
}

TEST_F(SideJobs, ProbeInputsAndKeysThatGiveNothing) {
  // The three marker bytes show that a failed take leaves the caller's buffer alone.
  std::vector<std::uint8_t> out{1, 2, 3};
  EXPECT_FALSE(gpu().probe_take(99, out));
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 3}));

  const auto frame = solid(4, 4, 0, 0, 0);
  EXPECT_EQ(gpu().probe_start(2, BgraFrame{frame, 0, 4}, 8).error(), "frame size 0x4 out of range");
  // A 4 x 4 picture needs 64 bytes and gets 10.
  EXPECT_EQ(gpu().probe_start(2, BgraFrame{std::span(frame).first(10), 4, 4}, 8).error(), "short BGRA frame");
  EXPECT_EQ(gpu().probe_start(2, PhoneFrame{}, 8).error(), "empty phone frame");

  ASSERT_TRUE(gpu().probe_start(3, BgraFrame{frame, 4, 4}, 8));
  ASSERT_TRUE(gpu().probe_start(4, BgraFrame{frame, 4, 4}, 8));
  const std::uint32_t keep[] = {4};
  // Key 3 is dropped although it was started and never collected, while key 4 keeps its read-back
  // and can still be taken.
  gpu().keep_probes(keep);
  EXPECT_EQ(gpu().probe_count(), 1u);
  EXPECT_FALSE(gpu().probe_take(3, out));
  EXPECT_TRUE(take_when_ready(gpu(), 4, out));
  gpu().keep_probes({});
}

TEST_F(SideJobs, NineThumbnailSourcesGiveEightTilesEachWithItsPlacement) {
  for (const ThumbSize size : {ThumbSize::Small, ThumbSize::Large}) {
    const ThumbGeometry g = thumb_geometry(size);
    std::vector<std::vector<std::uint8_t>> pictures;
    // The blue byte is i x 25, from 0 to 200, so a tile's blue value tells which source it was
    // drawn from.
    for (int i = 0; i < 9; ++i) pictures.push_back(solid(90, 160, static_cast<std::uint8_t>(i * 25), 0, 0));
    pictures[2] = red_blue(100, 160);  // an odd picture, wider than the tile
    std::vector<Thumb> sources;
    for (const auto& p : pictures) sources.push_back({BgraFrame{p, p.size() == 90 * 160 * 4 ? 90u : 100u, 160}, {}});
    sources[3].place.crop = {0.5f, 0, 0.5f, 1};  // the right half of a red-blue picture
    // Assigning this picture replaces the pixels that the frame in sources[3] was made from, so
    // that frame is built again on the next line.
    pictures[3] = red_blue(90, 160);
    sources[3].picture = BgraFrame{pictures[3], 90, 160};

    std::vector<std::vector<std::uint8_t>> out;
    ASSERT_TRUE(gpu().thumbs(size, sources, out));
    // The ninth source is left out without an error.
    ASSERT_EQ(out.size(), 8u);
    const std::size_t row = std::size_t{g.tile_width} * 4;
    for (const auto& tile : out) ASSERT_EQ(tile.size(), row * g.tile_height);
    const std::size_t middle_row = row * (g.tile_height / 2);
    // Thumbnails are RGBA, unlike the probes' BGRA, so index 2 is blue here.
    auto rgb = [&](std::size_t tile, std::uint32_t x) {
      const std::uint8_t* p = &out[tile][middle_row + std::size_t{x} * 4];
      return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // RGBA: each tile holds its own source.
    for (std::size_t i : {0u, 1u, 4u, 7u})
      EXPECT_NEAR(rgb(i, g.tile_width / 2)[2], static_cast<int>(i) * 25, 1) << i;
    EXPECT_EQ(rgb(7, 0)[3], 255);
    EXPECT_NEAR(rgb(2, 1)[0], 255, 1);                 // red on the left
    EXPECT_NEAR(rgb(2, g.tile_width - 2)[2], 255, 1);  // blue on the right
    // A quarter of the way in, the uncropped picture would still be red.
    EXPECT_NEAR(rgb(3, g.tile_width / 4)[2], 255, 1);  // cropped: blue on both sides
    EXPECT_NEAR(rgb(3, g.tile_width - 2)[2], 255, 1);
    EXPECT_TRUE(gpu().has_thumbs(size));
    gpu().drop_thumbs(size);
    EXPECT_FALSE(gpu().has_thumbs(size));
  }
}

TEST_F(SideJobs, ThumbnailsRefuseWhatTheyCannotDraw) {
  const auto frame = solid(4, 4, 0, 0, 0);
  std::vector<std::vector<std::uint8_t>> out;
  const Thumb short_frame[] = {{BgraFrame{std::span(frame).first(8), 4, 4}, {}}};
  EXPECT_EQ(gpu().thumbs(ThumbSize::Small, short_frame, out).error(), "short BGRA frame");
  const Thumb empty_phone[] = {{PhoneFrame{}, {}}};
  EXPECT_EQ(gpu().thumbs(ThumbSize::Small, empty_phone, out).error(), "empty phone frame");
  // No sources is a success with no tiles, not an error.
  EXPECT_TRUE(gpu().thumbs(ThumbSize::Small, {}, out));
  EXPECT_TRUE(out.empty());
  gpu().drop_thumbs(ThumbSize::Small);
}

TEST_F(SideJobs, StingerSlotsTakeOnlyWholeFramesOfTheirSize) {
  const std::vector<std::uint8_t> frame(std::size_t{kOutW} * kOutH * 4, 255);
  // Slots run from 0 to 13, so 14 is refused even with a whole frame. The next check is one pixel,
  // 4 bytes, short.
  EXPECT_FALSE(gpu().stinger_write(14, frame));
  EXPECT_FALSE(gpu().stinger_write(0, std::span(frame).first(frame.size() - 4)));
  EXPECT_TRUE(gpu().stinger_write(13, frame));

  // Asking for a slot out of range leaves nothing showing.
  gpu().stinger_show(true, 14);
  EXPECT_FALSE(gpu().stinger_showing());
  gpu().stinger_show(true, 13);
  EXPECT_TRUE(gpu().stinger_showing());

  // A new size drops every frame and the showing; the same size keeps them.
  gpu().stinger_size(kOutW, kOutH);
  EXPECT_TRUE(gpu().stinger_showing());
  gpu().stinger_size(4, 4);
  EXPECT_FALSE(gpu().stinger_showing());
  // The frame that fitted before is now too long, since the length must match the size exactly: 4
  // x 4 x 4 = 64 bytes.
  EXPECT_FALSE(gpu().stinger_write(0, frame));
  EXPECT_TRUE(gpu().stinger_write(0, std::span(frame).first(64)));
  // The output size is put back for the tests that share this compositor.
  gpu().stinger_size(kOutW, kOutH);
}

}  // namespace
}  // namespace gpu_compositor::testing
