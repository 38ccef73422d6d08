// Cube LUT text and hexadecimal colours.
#include <gtest/gtest.h>

#include "pack_folder.hpp"
#include "player/roomfx/layers.hpp"

namespace player::roomfx {
namespace {

// Each text must fail with exactly the message beside it. Empty text has no size line and fails on
// the row count. Spaces around a row are trimmed from the message while those between its numbers
// stay, and inf makes a bad row, not a bad number.
TEST(Cube, RefusesWithItsMessage) {
  std::string seven = "LUT_3D_SIZE 2\n";
  // Size 2 needs 2 x 2 x 2 = 8 rows, so seven are one short; the next case has nine.
  for (int i = 0; i < 7; ++i) seven += "0 0 0\n";
  const std::pair<std::string, std::string> cases[] = {
      {seven, "row count does not match LUT_3D_SIZE"},
      {test::cube2() + "0 0 0\n", "row count does not match LUT_3D_SIZE"},
      {"", "row count does not match LUT_3D_SIZE"},
      {"LUT_3D_SIZE 65\n", "LUT_3D_SIZE out of 2..64"},
      {"LUT_3D_SIZE 1\n", "LUT_3D_SIZE out of 2..64"},
      {"LUT_3D_SIZE two\n", "LUT_3D_SIZE out of 2..64"},
      {"LUT_3D_SIZE\n", "LUT_3D_SIZE out of 2..64"},
      {"LUT_3D_SIZE 2\n  0.5   1  \r\n", "bad row 0.5   1"},
      {"LUT_3D_SIZE 2\n0 1 inf\n", "bad row 0 1 inf"},
      {"LUT_3D_SIZE 2\n0 x 1\n", "bad number x"},
      {"DOMAIN_MAX 1 2 1\n", "domain other than 0..1"},
      {"DOMAIN_MIN 0 0 0.5\n", "domain other than 0..1"},
      {"LUT_1D_SIZE 4\n", "1D LUT"},
      {"0 0 0\nLUT_3D_SIZE 2\n", "values before LUT_3D_SIZE"},
  };
  for (const auto& [text, message] : cases) {
    const auto lut = parse_cube(text);
    ASSERT_FALSE(lut) << text;
    EXPECT_EQ(lut.error(), message) << text;
  }
}

TEST(Cube, ReadsRowsInFileOrderAsClampedRoundedBytes) {
  std::string text = "# comment\r\nTITLE \"warm\"\n\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\nLUT_3D_SIZE 2\n";
  text += "1.7 -0.2 0.5\n";  // 0.5 x 255 = 127.5 rounds away from zero
  // 0.002 x 255 = 0.51 gives 1, and 0.998 x 255 = 254.49 gives 254.
  text += "0.002 0.998 1\n";
  // Six more rows make up the eight, and show that a leading plus is accepted.
  for (int i = 0; i < 6; ++i) text += "+1 0 0\n";
  const auto lut = parse_cube(text);
  ASSERT_TRUE(lut) << lut.error();
  EXPECT_EQ(lut->size, 2u);
  // Eight rows of four bytes, as an alpha of 255 follows each colour.
  ASSERT_EQ(lut->rgba.size(), 32u);
  EXPECT_EQ(std::vector<std::uint8_t>(lut->rgba.begin(), lut->rgba.begin() + 12),
            (std::vector<std::uint8_t>{255, 0, 128, 255, 1, 254, 255, 255, 255, 0, 0, 255}));
}

// The largest size allowed: 262,144 rows.
TEST(Cube, ATableOfSize64Loads) {
  std::string text = "LUT_3D_SIZE 64\n";
  for (int i = 0; i < 64 * 64 * 64; ++i) text += "0 0 0\n";
  const auto lut = parse_cube(text);
  ASSERT_TRUE(lut);
  EXPECT_EQ(lut->rgba.size(), 64u * 64 * 64 * 4);
}

TEST(Hex, SixDigitsWithOrWithoutTheHash) {
  // A missing colour is no error: the outer result holds an empty optional.
  EXPECT_EQ(*hex(std::nullopt, "aura"), std::optional<Rgb>());
  EXPECT_EQ(*hex("#FF8000", "aura"), *hex("ff8000", "aura"));
  EXPECT_EQ(**hex("0080ff", "aura"), (Rgb{0, 128 / 255.0f, 1}));
  // A single leading # is dropped before the check, so "##123456" is reported as "#123456". The
  // signed and accented cases are six bytes long, so a length check alone would let them through.
  for (const auto& [text, shown] : std::vector<std::pair<std::string, std::string>>{
           {"#12345", "12345"}, {"1234567", "1234567"}, {"##123456", "#123456"}, {"12345g", "12345g"},
           {"", ""}, {"-12345", "-12345"}, {"+12345", "+12345"}, {"\xc3\xa9" "1234", "\xc3\xa9" "1234"}}) {
    const auto refused = hex(text, "lines");
    ASSERT_FALSE(refused) << text;
    EXPECT_EQ(refused.error(), "lines color " + shown);
  }
}

}  // namespace
}  // namespace player::roomfx
