/*
 * Tests to_bgra() on 2 x 2 images: different stored layouts must give the same colours, refused
 * input must leave the output untouched, and the last row may end with its pixels. The first two
 * tests run tables of named cases, so a new layout or refusal is one more entry.
 */
#include "x11capture/convert.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace x11capture {
namespace {

// Two pixels a row, two rows, rows padded to 12 bytes; each case stores the
// same four colours (B, G, R, A wanted) in its own layout.
struct Case {
  const char* name;
  PixelLayout layout;
  // The stored bytes of one pixel from its wanted B, G, R, A.
  std::array<std::uint8_t, 4> (*store)(std::array<std::uint8_t, 4>);
  // True when the stored fourth value must come through, false when the output must be 255
  // instead.
  bool alpha_kept;
};

// The second colour has alpha 0 but blue and red set, so a conversion that scaled colours by alpha
// would fail.
const std::array<std::array<std::uint8_t, 4>, 4> kColours = {
    {{1, 2, 3, 40}, {250, 0, 9, 0}, {7, 7, 7, 255}, {0, 128, 255, 99}}};

TEST(ToBgra, EachStoredLayoutGivesTheSameColours) {
  const Case cases[] = {
      {"depth 24, native",
       {},
       [](std::array<std::uint8_t, 4> c) {
         // The spare byte is 77, which is neither 255 nor one of the alphas above, so copying it
         // into the output would show.
         return std::array{c[0], c[1], c[2], std::uint8_t{77}};
       },
       false},
      {"depth 32, native", {.has_alpha = true}, [](std::array<std::uint8_t, 4> c) { return c; }, true},
      {"depth 24, most significant byte first",
       {.msb_first = true},
       [](std::array<std::uint8_t, 4> c) {
         return std::array{std::uint8_t{77}, c[2], c[1], c[0]};
       },
       false},
      {"depth 32, red and blue swapped",
       {.red_mask = 0xff, .blue_mask = 0xff0000, .has_alpha = true},
       [](std::array<std::uint8_t, 4> c) {
         return std::array{c[2], c[1], c[0], c[3]};
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler 0xee appears in no colour, so padding read as a pixel would show.
    std::vector<std::uint8_t> stored(12 * 2, 0xee);
    for (std::size_t i = 0; i < kColours.size(); ++i) {
      const auto bytes = c.store(kColours[i]);
      // Pixel 3 is the second of the second row: 1 * 12 + 1 * 4 puts it at byte 16.
      std::copy(bytes.begin(), bytes.end(), stored.begin() + (i / 2) * 12 + (i % 2) * 4);
    }
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(to_bgra(stored, 12, 2, 2, c.layout, out));
    // The output has no padding: 2 * 2 pixels of 4 bytes.
    ASSERT_EQ(out.size(), 16u);
    for (std::size_t i = 0; i < kColours.size(); ++i) {
      const auto want = kColours[i];
      EXPECT_EQ(out[i * 4 + 0], want[0]) << i;
      EXPECT_EQ(out[i * 4 + 1], want[1]) << i;
      EXPECT_EQ(out[i * 4 + 2], want[2]) << i;
      EXPECT_EQ(out[i * 4 + 3], c.alpha_kept ? want[3] : 255) << i;
    }
  }
}

TEST(ToBgra, RefusesWhatItCannotConvertAndLeavesTheOutputAlone) {
  struct Refused {
    const char* name;
    PixelLayout layout;
    std::size_t bytes_per_line;
    std::size_t data_size;
  };
  // Each case breaks one rule. Two pixels of 4 bytes need a row of 8, so 4 is too short; two such
  // rows need 16 bytes, so 15 is one too few.
  const Refused cases[] = {
      {"16 bits a pixel", {.bits_per_pixel = 16}, 8, 16},
      {"a 5-bit channel", {.red_mask = 0xf800}, 8, 16},
      {"rows shorter than the width", {}, 4, 16},
      {"data shorter than the rows", {}, 8, 15},
  };
  for (const Refused& c : cases) {
    std::vector<std::uint8_t> data(c.data_size);
    // Starts with one known byte, so clearing or resizing before the refusal would be noticed.
    std::vector<std::uint8_t> out = {9};
    EXPECT_FALSE(to_bgra(data, c.bytes_per_line, 2, 2, c.layout, out)) << c.name;
    EXPECT_EQ(out, std::vector<std::uint8_t>{9}) << c.name;
  }
}

TEST(ToBgra, TheLastRowNeedsNoPadding) {
  // The first row has its full 12 bytes and the last only the 8 of its pixels, 20 in place of 24.
  std::vector<std::uint8_t> data(12 + 8, 1);
  std::vector<std::uint8_t> out;
  EXPECT_TRUE(to_bgra(data, 12, 2, 2, {}, out));
}

}  // namespace
}  // namespace x11capture
