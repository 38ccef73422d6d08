// The PNG writer and its reader: straight RGBA rows come back as written, and
// pixels that do not fill the size, or a file that is not a whole PNG, are refused.
#include "picture_decode/png_rgba.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace picture_decode::png {
namespace {

TEST(PngRgba, RoundTripsRgbaAndRefusesGarbage) {
  std::vector<std::uint8_t> rgba(5 * 3 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 37);
  auto file = encode(5, 3, rgba);
  ASSERT_TRUE(file) << file.error();
  auto back = decode(*file);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->width, 5u);
  EXPECT_EQ(back->height, 3u);
  EXPECT_EQ(back->bytes, rgba);

  EXPECT_FALSE(encode(5, 3, std::span(rgba).first(rgba.size() - 1)));
  const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'p', 'n', 'g'};
  EXPECT_FALSE(decode(garbage));
  EXPECT_FALSE(decode(std::span(*file).first(file->size() / 2)));
}

}  // namespace
}  // namespace picture_decode::png
