/*
 * Checks the fitting, loading and drawing of 32-bit BGRA pictures. The drawing tests render into a
 * buffer with a chosen stride and read single bytes back; the card tests draw the same synthetic
 * card. Expected numbers are worked out by hand, so a change in rounding or in a threshold fails
 * at a known value.
 */
#include "camcore/pictures.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>

namespace camcore {
namespace {

// The 0x77 fill covers row padding as well as pixels, so bytes the renderer left alone can be told
// apart. The pointer from at() is to the blue byte and is not bounds-checked.
struct Picture {
  long width, height, stride;
  std::vector<std::uint8_t> bytes;
  Picture(long w, long h, long s) : width(w), height(h), stride(s), bytes(static_cast<std::size_t>(h * s), 0x77) {}
  const std::uint8_t* at(long x, long y) const { return bytes.data() + y * stride + x * 4; }
};

TEST(Letterbox, FitsAndBars) {
  struct Case {
    long sw, sh, dw, dh;
    PixelRect fit;
    std::vector<PixelRect> bars;
  };
  // Sizes and offsets come out even: 1080x1920 into 1920x1080 scales to 607.5 wide, which becomes
  // 606, and the left edge (1920 - 606) / 2 = 657 becomes 656. The right bar starts at 656 + 606 =
  // 1262 and takes the remaining 658. A source side of zero or less gives an empty fit and one bar
  // over everything.
  const Case cases[] = {
      {1080, 1920, 1920, 1080, {656, 0, 606, 1080}, {{0, 0, 656, 1080}, {1262, 0, 658, 1080}}},
      {1080, 1920, 1280, 720, {438, 0, 404, 720}, {{0, 0, 438, 720}, {842, 0, 438, 720}}},
      {1080, 1920, 1080, 1920, {0, 0, 1080, 1920}, {}},
      {1920, 1080, 1080, 1920, {0, 656, 1080, 606}, {{0, 0, 1080, 656}, {0, 1262, 1080, 658}}},
      {0, 1080, 1280, 720, {0, 0, 0, 0}, {{0, 0, 1280, 720}}},
      {1920, -2, 1280, 720, {0, 0, 0, 0}, {{0, 0, 1280, 720}}},
  };
  for (const auto& c : cases) {
    const auto fit = Letterbox::fit(c.sw, c.sh, c.dw, c.dh);
    EXPECT_EQ(fit, c.fit) << c.sw << "x" << c.sh << " into " << c.dw << "x" << c.dh;
    EXPECT_EQ(Letterbox::bars(fit, c.dw, c.dh), c.bars) << c.sw << "x" << c.sh << " into " << c.dw << "x" << c.dh;
  }
}

TEST(StandbyCard, AcceptsExactlyTheCardSize) {
  EXPECT_FALSE(StandbyCard::fromBytes(std::vector<std::uint8_t>(8'294'399)));
  EXPECT_FALSE(StandbyCard::fromBytes(std::vector<std::uint8_t>(8'294'401)));
  EXPECT_TRUE(StandbyCard::fromBytes(std::vector<std::uint8_t>(8'294'400)));
}

TEST(StandbyCard, ReadsOnlyWholeFilesOfTheCardSize) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "standby-card-test";
  std::filesystem::create_directories(dir);
  auto write = [&](const char* name, std::size_t size) {
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before its path is handed on.
    std::ofstream(dir / name, std::ios::binary) << std::string(size, '\x10');
    return dir / name;
  };
  EXPECT_TRUE(StandbyCard::fromFile(write("exact.bgra", 8'294'400)));
  EXPECT_FALSE(StandbyCard::fromFile(write("long.bgra", 8'294'401)));
  EXPECT_FALSE(StandbyCard::fromFile(write("short.bgra", 8'294'399)));
  EXPECT_FALSE(StandbyCard::fromFile(dir / "missing.bgra"));
}

// A card with a distinct colour per pixel position, and a marked corner.
StandbyCard gradient_card() {
  std::vector<std::uint8_t> px(StandbyCard::byteCount);
  for (long y = 0; y < StandbyCard::height; ++y)
    for (long x = 0; x < StandbyCard::width; ++x) {
      auto* p = px.data() + (y * StandbyCard::width + x) * 4;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = static_cast<std::uint8_t>(x ^ y);
      // Alpha 0 in the source shows that the 255 expected after rendering is set by the renderer,
      // not copied.
      p[3] = 0;
    }
  // Three different values, so that swapping blue and red would show in the backdrop.
  px[0] = 20, px[1] = 30, px[2] = 40;
  return *StandbyCard::fromBytes(std::move(px));
}

TEST(StandbyCard, OneToOneReproducesTheFile) {
  const auto card = gradient_card();
  Picture pic(1080, 1920, 4352);
  card.render(pic.bytes.data(), pic.width, pic.height, pic.stride);
  for (long y : {0L, 1L, 977L, 1919L})
    for (long x : {0L, 3L, 540L, 1079L}) {
      const auto* src = card.pixels().data() + (y * 1080 + x) * 4;
      const auto* got = pic.at(x, y);
      EXPECT_EQ((std::array{got[0], got[1], got[2], got[3]}), (std::array<std::uint8_t, 4>{src[0], src[1], src[2], 255}))
          << x << "," << y;
    }
  // Bytes beyond the picture's width are not touched.
  EXPECT_EQ(pic.bytes[1080 * 4], 0x77);
}

TEST(StandbyCard, LandscapeShowsTheBackdropBeside) {
  const auto card = gradient_card();
  EXPECT_EQ(card.backdrop(), (Brand::RGB{40, 30, 20}));
  Picture pic(1920, 1080, 1920 * 4);
  card.render(pic.bytes.data(), pic.width, pic.height, pic.stride);
  // The fitted card covers columns 656 to 1261, so 655 and 1262 are its direct neighbours and
  // catch an edge that is off by one.
  for (long x : {0L, 655L, 1262L, 1919L}) {
    const auto* p = pic.at(x, 500);
    EXPECT_EQ((std::array{p[0], p[1], p[2], p[3]}), (std::array<std::uint8_t, 4>{20, 30, 40, 255})) << x;
  }
  EXPECT_EQ(pic.at(656, 500)[3], 255);
}

TEST(GreenCheck, Thresholds) {
  EXPECT_TRUE(GreenCheck::isGreen(0, 200, 0));
  EXPECT_TRUE(GreenCheck::isGreen(100, 141, 100));
  // With the other channels at 100 the limit lies between 140 and 141. The next case has green 80
  // above both others and still fails, so the lead alone is not enough.
  EXPECT_FALSE(GreenCheck::isGreen(100, 140, 100));
  EXPECT_FALSE(GreenCheck::isGreen(0, 80, 0));
}

TEST(TestPattern, BarsMoveLeftAndBandMovesDown) {
  Picture at0(16, 100, 64), at1(16, 100, 64);
  TestPattern::render(at0.bytes.data(), 16, 100, 64, 0);
  TestPattern::render(at1.bytes.data(), 16, 100, 64, 1);
  // Bars two pixels wide: columns 2 and 3 carry bar 1 (yellow: b 0, g 255, r 255).
  EXPECT_EQ(at0.at(2, 50)[0], 0);
  EXPECT_EQ(at0.at(2, 50)[2], 255);
  EXPECT_EQ(at0.at(15, 50)[0], 16);
  EXPECT_EQ(0, std::memcmp(at1.at(0, 50), at0.at(1, 50), 4));
  EXPECT_EQ(0, std::memcmp(at1.at(15, 50), at0.at(0, 50), 4));
  // Band of 4 rows at row 0 for phase 0 and row 4 for phase 1; column 6 is
  // green (blue byte 0) outside it at both phases.
  EXPECT_EQ(at0.at(6, 3)[0], 255);
  EXPECT_EQ(at0.at(6, 4)[0], 0);
  // Column 6 stays in bar 3 when the bars shift by one pixel (6 / 2 and 7 / 2 are both 3), so only
  // the band changes its blue byte.
  EXPECT_EQ(at1.at(6, 3)[0], 0);
  EXPECT_EQ(at1.at(6, 4)[0], 255);
  EXPECT_EQ(at1.at(6, 7)[0], 255);
  EXPECT_EQ(at1.at(6, 8)[0], 0);
  Picture wrapped(16, 100, 64);
  TestPattern::render(wrapped.bytes.data(), 16, 100, 64, 24);  // 96 mod 96: back at row 0
  EXPECT_EQ(wrapped.at(6, 0)[0], 255);
}

}  // namespace
}  // namespace camcore
