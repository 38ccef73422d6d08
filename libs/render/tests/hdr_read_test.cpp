// Reading Radiance pictures into the environment's base picture: the header,
// the resolution line, flat and run-length scanlines, the decoding of a pixel
// and the reduction to at most 512 x 256 cells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hdr_files.hpp"
#include "render/detail/cine/lighting/ibl.hpp"

namespace {

using namespace render::cine::lighting;
namespace hdr = render_test::hdr;

// Pixels of exponent 136 decode to their mantissas.
constexpr hdr::Pixel kGrey{1, 2, 3, 136};

// Builds flat scanline data, four bytes a pixel, which the tests append to a header.
std::string pixels(std::size_t count, hdr::Pixel p = kGrey) {
  return hdr::flat_line(std::vector<hdr::Pixel>(count, p));
}

// The error of reading `file`, or "" when it reads.
std::string error_of(const std::string& file) {
  // An empty string stands for success, so one table can list files that read next to files that
  // fail.
  const auto read = read_radiance(file);
  return read ? "" : read.error();
}

TEST(HdrRead, HeaderFaultsAreNamed) {
  struct Row {
    const char* name;
    std::string file, error;
  };
  // The leading line feed is the empty line that closes the header; the resolution line and a
  // single pixel follow.
  const std::string body = "\n-Y 1 +X 1\n" + pixels(1);
  // The magic word is matched as a prefix, so text after it does no harm, but the format value
  // must match to its last byte, and a carriage return is enough to reject it. A file that stops
  // before the empty line counts as truncated, even when its format line is right.
  const std::vector<Row> rows{
      {"empty", "", "hdr: truncated header"},
      {"no line feed after the magic word", "#?RADIANCE", "hdr: truncated header"},
      {"nine bytes of the magic word", "#?RADIANC\n" + body, "hdr: not a Radiance file"},
      {"another program's picture", "P6\n" + body, "hdr: not a Radiance file"},
      {"nothing after the first line", "#?RADIANCE\n", "hdr: truncated header"},
      {"no empty line", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n", "hdr: truncated header"},
      {"another format", "#?RADIANCE\nFORMAT=32-bit_rle_xyze\n" + body, "hdr: only 32-bit_rle_rgbe is supported"},
      {"the format with a carriage return", "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\r\n" + body,
       "hdr: only 32-bit_rle_rgbe is supported"},
      {"no line feed after the resolution", "#?RADIANCE\n\n-Y 1 +X 1", "hdr: truncated header"},
      {"#?RGBE", "#?RGBE\n" + body, ""},
      {"no format line, other lines ignored", "#?RADIANCE\nEXPOSURE=2\nFORMAT\n" + body, ""},
      {"the magic word with more after it", "#?RADIANCE 5.2\nFORMAT=32-bit_rle_rgbe\n" + body, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(error_of(row.file), row.error) << row.name;
}

// The checks run in a fixed order: the words of the line, then the height, then the width, then
// the range. Sizes are reported as width x height, although the file names the height first.
TEST(HdrRead, TheResolutionLineIsCheckedBeforeAnythingIsSized) {
  struct Row {
    std::string resolution, error;
  };
  // The quoted line is escaped, and a byte that is not UTF-8 shows as the replacement character EF
  // BF BD. The value 4294967296 is 2^32, which would wrap to 0 in 32 bits, so it must reach the
  // range check whole; 18446744073709551616 is 2^64 and fails while it is parsed.
  const std::vector<Row> rows{
      {"+Y 4 +X 4", R"(hdr: unsupported orientation "+Y 4 +X 4")"},
      {"-Y 4 +X 4 5\r", R"(hdr: unsupported orientation "-Y 4 +X 4 5\r")"},
      {"-Y 4\t-X 4", R"(hdr: unsupported orientation "-Y 4\t-X 4")"},
      {"-Y 4 +X\xff 4", "hdr: unsupported orientation \"-Y 4 +X\xEF\xBF\xBD 4\""},
      {"-Y 4", R"(hdr: unsupported orientation "-Y 4")"},
      {"-Y 0 +X 4", "hdr: size 4x0 outside 1..=16384"},
      {"-Y 4 +X 16385", "hdr: size 16385x4 outside 1..=16384"},
      {"-Y 4294967296 +X 4", "hdr: size 4x4294967296 outside 1..=16384"},
      {"-Y four +X 4", "hdr: invalid digit found in string"},
      {"-Y 4 +X 4px", "hdr: invalid digit found in string"},
      {"-Y + +X 4", "hdr: invalid digit found in string"},
      {"-Y ++4 +X 4", "hdr: invalid digit found in string"},
      {"-Y -4 +X 4", "hdr: invalid digit found in string"},
      {"-Y 18446744073709551616 +X 4", "hdr: number too large to fit in target type"},
      // The height is read first.
      {"-Y x +X 99999999999999999999", "hdr: invalid digit found in string"},
  };
  // Sixteen pixels are enough for a 4 x 4 picture, so an error here comes from the resolution line
  // and not from short data.
  for (const Row& row : rows)
    EXPECT_EQ(error_of("#?RADIANCE\n\n" + row.resolution + "\n" + pixels(16)), row.error) << row.resolution;

  // A leading plus is read, and words may be set apart by any white space.
  const auto plus = read_radiance("#?RADIANCE\n\n-Y +4  +X\t1\n" + pixels(4));
  ASSERT_TRUE(plus) << plus.error();
  EXPECT_EQ(plus->width, 1u);
  EXPECT_EQ(plus->height, 4u);
}

TEST(HdrRead, ScanlineFaultsAreNamed) {
  struct Row {
    const char* name;
    std::uint32_t width, height;
    std::string data, error;
  };
  // Two 2s and the width in two bytes, high byte first. The braces keep the 0 as a byte of the
  // string, where a C string would end at it.
  const std::string marker{2, 2, 0, 8};
  // Counts above 128 are runs of count - 128, the others are literals. Both are checked against
  // what is left of the plane: after a run of 5, a literal of 4 makes 9 and fails, although 4
  // alone would fit into 8.
  const std::vector<Row> rows{
      {"a count of 0", 8, 1, marker + std::string{0}, "hdr: bad literal run"},
      {"a literal past the end", 8, 1, marker + std::string{9} + std::string(9, 1), "hdr: bad literal run"},
      {"a literal past the end after a run", 8, 1, marker + std::string{char(128 + 5), 1, 4, 1, 1, 1, 1},
       "hdr: bad literal run"},
      {"a run past the end", 8, 1, marker + std::string{char(128 + 9), 1}, "hdr: run past scanline end"},
      {"a plane cut short", 8, 1, marker + std::string{char(128 + 8), 1, char(128 + 8)}, "hdr: truncated scanline"},
      {"a run without its value", 8, 1, marker + std::string{char(128 + 8)}, "hdr: truncated scanline"},
      {"a literal cut short", 8, 1, marker + std::string{8, 1, 1}, "hdr: truncated scanline"},
      {"fewer than four bytes", 8, 1, std::string{2, 2}, "hdr: truncated scanline"},
      {"a flat line cut short", 2, 1, pixels(1) + "x", "hdr: truncated scanline"},
      {"a missing second line", 2, 2, pixels(2), "hdr: truncated scanline"},
      {"no pixels at all", 1, 1, "", "hdr: truncated scanline"},
  };
  for (const Row& row : rows) EXPECT_EQ(error_of(hdr::header(row.width, row.height) + row.data), row.error) << row.name;
}

TEST(HdrRead, RunLengthAndFlatScanlinesGiveTheSamePicture) {
  // Red repeats in groups of five, green changes at each pixel and the exponent is constant, so
  // the writer has to use both runs and literals.
  const auto pixel = [](std::uint32_t x, std::uint32_t y) -> hdr::Pixel {
    // Runs, literals and single bytes in every plane.
    return {static_cast<std::uint8_t>(x / 5 * 7), static_cast<std::uint8_t>(x * 3 + y),
            static_cast<std::uint8_t>(x % 2 ? 9 : 200), 136};
  };
  // 8 is the narrowest width that is packed, 131 is longer than one run or literal can be, and 300
  // needs the high byte of the width. All stay under 512, so no averaging blurs the comparison.
  for (const std::uint32_t width : {8u, 131u, 300u}) {
    const auto flat = read_radiance(hdr::file(width, 3, pixel, false));
    const auto packed = read_radiance(hdr::file(width, 3, pixel, true));
    ASSERT_TRUE(flat && packed) << width;
    EXPECT_EQ(flat->texels, packed->texels) << width;
    const hdr::Pixel expected = pixel(width - 1, 2);
    const Rgb last = flat->texels.back();
    EXPECT_EQ(last, (Rgb{float(expected[0]), float(expected[1]), float(expected[2])})) << width;
  }
}

// The lines are built by hand because run_length_line writes no run shorter than 3 and so could
// not produce the run of one pixel.
TEST(HdrRead, RunCountsAreLiteralsUpTo128) {
  // 128 is a literal of 128 bytes.
  std::string line{2, 2, 0, char(128)};
  for (int c = 0; c < 4; ++c) {
    line += char(128);
    for (int x = 0; x < 128; ++x) line += char(c == 3 ? 136 : x + c);
  }
  const auto literal = read_radiance(hdr::header(128, 1) + line);
  ASSERT_TRUE(literal) << literal.error();
  // The values 128 and 129 come out right only if the bytes are read as unsigned.
  EXPECT_EQ(literal->texels[127], (Rgb{127, 128, 129}));

  // 129 is a run of one pixel.
  line = std::string{2, 2, 0, 8};
  for (int c = 0; c < 4; ++c) {
    // A run of 1 and a literal of 7 fill the 8 pixels of a plane. Were 129 taken as a literal, it
    // would run past the end of the line.
    line += std::string{char(129), char(c == 3 ? 136 : 50), 7};
    for (int x = 1; x < 8; ++x) line += char(c == 3 ? 136 : x);
  }
  const auto run = read_radiance(hdr::header(8, 1) + line);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->texels[0], (Rgb{50, 50, 50}));
  EXPECT_EQ(run->texels[1], (Rgb{1, 1, 1}));
}

TEST(HdrRead, PixelsDecodeWithTheSharedExponent) {
  // Seven pixels wide: read flat, though its first bytes are 2, 2 and the width.
  std::vector<hdr::Pixel> line{{2, 2, 0, 7}, {200, 100, 50, 0}, {128, 64, 1, 137}, {255, 0, 0, 255}};
  // Fills the three pixels left over with kGrey, whose plain values make the last check simple.
  line.resize(7, kGrey);
  const auto read = read_radiance(hdr::header(7, 1) + hdr::flat_line(line));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->width, 7u);
  // The scale is 2^(exponent - 136), so the exponent 7 gives 2^-129. The product is below the
  // normal float range but still exact.
  EXPECT_EQ(read->texels[0], (Rgb{std::ldexp(2.0f, -129), std::ldexp(2.0f, -129), 0.0f}));
  EXPECT_EQ(read->texels[1], (Rgb{0, 0, 0})) << "an exponent of 0 is black";
  // Exponent 137 doubles the mantissas. Adding a half first would give 257, 129 and 3 instead.
  EXPECT_EQ(read->texels[2], (Rgb{256, 128, 2})) << "no half step is added";
  EXPECT_EQ(read->texels[3], (Rgb{255.0f * std::ldexp(1.0f, 119), 0, 0}));
  EXPECT_EQ(read->texels[6], (Rgb{1, 2, 3}));
}

TEST(HdrRead, LargePicturesAreAveragedIntoAtMost512By256Cells) {
  // 4096 x 2048: each cell is the mean of an 8 x 8 block. Red varies inside
  // the block (its mean is 95.5), green and blue name the block.
  std::string file = hdr::header(4096, 2048);
  // The file takes 4096 × 2048 × 4 bytes, 32 MiB, so the space is set aside once instead of
  // growing along the way.
  file.reserve(file.size() + 4096u * 2048u * 4u);
  for (std::uint32_t y = 0; y < 2048; ++y)
    for (std::uint32_t x = 0; x < 4096; ++x) {
      // Within a block the red mean is 64 + 8 × 3.5 + 3.5 = 95.5. The largest red is 127, so the
      // sums stay inside a byte.
      const char pixel[4] = {char(64 + x % 8 * 8 + y % 8), char(x / 8 % 256), char(y / 8), char(136)};
      file.append(pixel, 4);
    }
  const auto base = read_radiance(file);
  ASSERT_TRUE(base) << base.error();
  ASSERT_EQ(base->width, 512u);
  ASSERT_EQ(base->height, 256u);
  // There are 512 cells across but green is one byte, so it repeats after 256: cell 300 holds 44.
  for (const auto& [i, j] : {std::pair{0u, 0u}, {511u, 255u}, {300u, 17u}, {5u, 200u}})
    EXPECT_EQ(base->texels[j * 512 + i], (Rgb{95.5f, float(i % 256), float(j)})) << i << "," << j;

  // Uneven shares: 1000 columns into 512 cells give one or two pixels a cell.
  const auto uneven = read_radiance(hdr::file(
      1000, 1, [](std::uint32_t x, std::uint32_t) { return hdr::Pixel{std::uint8_t(x % 256), 0, 0, 136}; }, false));
  ASSERT_TRUE(uneven) << uneven.error();
  ASSERT_EQ(uneven->width, 512u);
  // Column x falls into cell x × 512 / 1000, rounded down: column 1 gives 0.512 and stays in cell
  // 0, column 2 gives 1.024 and opens cell 1.
  EXPECT_EQ(uneven->texels[0][0], 0.5f);    // columns 0 and 1
  EXPECT_EQ(uneven->texels[1][0], 2.5f);    // columns 2 and 3
  // Red is the column modulo 256, so 997 and 998 hold 229 and 230, whose mean is 229.5.
  EXPECT_EQ(uneven->texels[510][0], 229.5f);  // columns 997 and 998
  EXPECT_EQ(uneven->texels[511][0], 231.0f);  // column 999 alone
}

}  // namespace
