/*
 * Checks `rle_encode` and `rle_decode` against each other and against frame codes built by hand
 * with `head` and `Code`. The hand-built codes pin the exact bytes the encoder writes and the
 * error text the decoder gives, while seeded random frames only check that decoding gives the
 * encoded pixels back. Pixels are written as 32-bit words and turned into bytes by `pixels_of`,
 * whose memcpy gives the order R, G, B, A on a little-endian machine.
 */
#include "show_trans/clip/frame_code.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "codes.hpp"

namespace {

using namespace show_trans::clip;
using show_trans_test::head;
using show_trans_test::pixels_of;
using show_trans_test::Code;

// Width is not a field: it is the length of `row`, which the test repeats `height` times.
struct EncodeCase {
  const char* what;
  std::vector<std::uint32_t> row;  // one pixel per word, bytes R, G, B, A from the low end
  std::uint32_t height;
  Code code;
};

// The two differ in every byte, so a mixed-up pixel shows in any channel; kA is opaque and kB has
// alpha 0x80.
constexpr std::uint32_t kA = 0xff102030;
constexpr std::uint32_t kB = 0x80403020;

TEST(FrameCode, EncodesEachRunAsTheRulesSay) {
  // Both rows are longer than one skip may be. After a skip of kMaxRun pixels this one has 10
  // zeros left, enough for a fill (8 or more); the next has 3 left, which become a second skip,
  // with a run of no pixels between the two.
  const std::vector<std::uint32_t> long_clear(kMaxRun + 10, 0);
  const std::vector<std::uint32_t> clear_then_three(kMaxRun + 3, 0);
  const EncodeCase cases[] = {
      {"an all-transparent frame is one skip per row", {0, 0, 0, 0, 0}, 2, head(5, 0) + head(5, 0)},
      {"seven identical pixels are a literal run", std::vector<std::uint32_t>(7, kA), 1, head(0, 7) + Code(7, kA)},
      {"eight identical pixels are a fill", std::vector<std::uint32_t>(8, kA), 1, head(0, 8, true) + Code(1, kA)},
      {"a visible last pixel ends a literal run", {0, 0, kA, kB}, 1, head(2, 2) + Code{kA, kB}},
      {"one visible pixel at the row end", {0, 0, 0, kA}, 1, head(3, 1) + Code{kA}},
      {"alpha 0 with colour is visible", {0x00000010}, 1, head(0, 1) + Code{0x00000010}},
      {"a literal run stops where eight identical pixels start",
       {kB, kA, kA, kA, kA, kA, kA, kA, kA}, 1, head(0, 1) + Code{kB} + head(0, 8, true) + Code{kA}},
      {"a skip stopped at its limit with eight more transparent pixels fills with zero", long_clear, 1,
       head(kMaxRun, 10, true) + Code{0}},
      {"a skip stopped at its limit with fewer transparent pixels after it", clear_then_three, 1,
       head(kMaxRun, 0) + head(3, 0)},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> frame;
    // Rows are coded one by one: five clear pixels over two rows give two skips of 5, not one of
    // 10.
    for (std::uint32_t y = 0; y < c.height; ++y) frame.insert(frame.end(), c.row.begin(), c.row.end());
    const auto pixels = pixels_of(frame);
    const auto width = static_cast<std::uint32_t>(c.row.size());
    EXPECT_EQ(rle_encode(pixels, width, c.height), c.code.bytes);
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(rle_decode(c.code.bytes, width, c.height, back));
    EXPECT_EQ(back, pixels);
  }
}

struct DecodeCase {
  const char* what;
  Code code;
  std::uint32_t width;
  std::uint32_t height;
  std::string error;  // empty: decodes to `pixels`
  std::vector<std::uint32_t> pixels = {};
};

// The error text is compared whole, so its wording is part of what is checked. In the first case
// skip 1 + count 1 + count 2 makes 4 in a row of 3. The decoder takes more than the encoder
// writes: a skip of 65535 fits the head's 16 bits, though the encoder stops at kMaxRun.
TEST(FrameCode, DecodingChecksEveryRun) {
  const DecodeCase cases[] = {
      {"runs adding up to width + 1", head(1, 1) + Code{kA} + head(0, 2) + Code{kA, kB}, 3, 1,
       "frame code runs past the row"},
      {"code one byte short", (head(0, 2) + Code{kA, kB}).cut(1), 2, 1, "frame code is cut short"},
      {"a fill without its pixel", head(0, 8, true), 8, 1, "frame code is cut short"},
      {"code ending before the last row", head(2, 0), 2, 2, "frame code is cut short"},
      {"bytes after the last row are ignored", head(0, 1) + Code{kA} + Code{kB, kB}, 1, 1, "", {kA}},
      {"a skip up to 65535 and runs of no pixels are accepted", head(0, 0) + head(65535, 0), 65535, 1, "",
       std::vector<std::uint32_t>(65535, 0)},
      {"width 0 with rows to decode", head(0, 0), 0, 1, "frame width is 0"},
      {"height 0 decodes to nothing", {}, 5, 0, "", {}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> out;
    const auto decoded = rle_decode(c.code.bytes, c.width, c.height, out);
    if (c.error.empty()) {
      ASSERT_TRUE(decoded) << decoded.error();
      EXPECT_EQ(out, pixels_of(c.pixels));
    } else {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error(), c.error);
    }
  }
}

TEST(FrameCode, SkipsClearWhatAnOlderFrameLeftInTheBuffer) {
  // The buffer already has the frame's 16 bytes, so resizing alone would change nothing: the three
  // skipped pixels have to be written as zero over the 0xee.
  std::vector<std::uint8_t> out(4 * 4, 0xee);
  ASSERT_TRUE(rle_decode((head(3, 1) + Code{kA}).bytes, 4, 1, out));
  EXPECT_EQ(out, pixels_of({0, 0, 0, kA}));
}

TEST(FrameCode, FramesOverTheMemoryBudgetAreRefusedBeforeSizing) {
  std::vector<std::uint8_t> out;
  // Four bytes for each of nearly 2^64 pixels do not fit in 64 bits, so a plain product would
  // wrap.
  EXPECT_FALSE(rle_decode(head(0, 0).bytes, 0xffffffff, 0xffffffff, out));
  EXPECT_TRUE(out.empty());
  // 8192 x 8192 x 4 is 268435456 bytes, exactly the budget and still allowed; one more row adds
  // 32768 and is refused.
  EXPECT_EQ(frame_bytes(8192, 8192), std::size_t{kMaxFrameBytes});
  EXPECT_FALSE(frame_bytes(8192, 8193));
}

// Random frames mixing transparent stretches, repeated pixels and noise.
std::vector<std::uint8_t> random_frame(std::mt19937& random, std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint32_t> frame;
  const std::uint32_t palette[] = {0, kA, kB, 0x01000000};
  while (frame.size() < std::size_t{width} * height) {
    // Stretches of 1 to 40 pixels ignore row ends, so in narrow frames they can cross several
    // rows. About a third are noise; the rest repeat one palette colour, where 0 is clear and
    // 0x01000000 is black with alpha 1, which still counts as visible.
    const std::size_t stretch = random() % 40 + 1;
    const std::uint32_t kind = random() % 3;
    const std::uint32_t repeated = palette[random() % 4];
    for (std::size_t i = 0; i < stretch && frame.size() < std::size_t{width} * height; ++i)
      frame.push_back(kind == 2 ? static_cast<std::uint32_t>(random()) : repeated);
  }
  return pixels_of(frame);
}

TEST(FrameCode, RandomFramesRoundTrip) {
  // The fixed seed gives the same frames on each run. One generator carries on through all rounds,
  // so changing a width or the round count changes the frames after it.
  std::mt19937 random(7);
  // 7, 8 and 9 lie around the shortest fill of 8 pixels, and 40000 is wider than one run can
  // cover.
  for (std::uint32_t width : {1u, 7u, 8u, 9u, 40000u}) {
    const std::uint32_t height = width > 1000 ? 2 : 5;
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(testing::Message() << "width " << width << " round " << round);
      const auto pixels = random_frame(random, width, height);
      std::vector<std::uint8_t> back;
      ASSERT_TRUE(rle_decode(rle_encode(pixels, width, height), width, height, back));
      ASSERT_EQ(back, pixels);
    }
  }
}

TEST(FrameCode, LongVisibleStretchesSplitAtTheRunLimit) {
  std::vector<std::uint32_t> row;
  for (std::uint32_t x = 0; x < 40000; ++x) row.push_back(0xff000000 | x);  // no two neighbours alike
  const auto code = rle_encode(pixels_of(row), 40000, 1);
  // This comes to 160008 bytes: 40000 pixels of 4 bytes and two heads of 4. A missed split would
  // give 160004, a third run 160012.
  EXPECT_EQ(code.size(), 4 + kMaxRun * 4 + 4 + (40000 - kMaxRun) * 4);
}

}  // namespace
