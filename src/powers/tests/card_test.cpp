/*
 * Checks the conversion from premultiplied to straight alpha, the data URL that a design id turns
 * into, and the JSON list of designs. The card is taken back through base64 and PNG decoding, so
 * the test judges its size and pixels and not its encoded text.
 */
#include "powers/card.hpp"

#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "json/write_record.hpp"
#include "picture_decode/png_rgba.hpp"

namespace powers {
namespace {

TEST(Unpremultiply, RoundsAndLeavesTheEndsAlone) {
  // Alpha 128 gives 64 * 255 / 128 = 127.5, rounded up to 128. Alpha 0 and 255 leave a pixel as it
  // is, and 200 at alpha 100 gives 510, held at 255.
  std::vector<std::uint8_t> pixels{64, 0, 0, 128, 1, 2, 3, 0, 9, 8, 7, 255, 200, 0, 0, 100};
  unpremultiply(pixels);
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{128, 0, 0, 128, 1, 2, 3, 0, 9, 8, 7, 255, 255, 0, 0, 100}));
}

TEST(PowerCard, APictureOfAKnownDesignOnly) {
  EXPECT_EQ(power_card("nope"), std::nullopt);
  const auto card = power_card("x2");
  ASSERT_TRUE(card);
  const std::string prefix = "data:image/png;base64,";
  ASSERT_TRUE(card->starts_with(prefix));
  const auto png = base::base64_decode(std::string_view(*card).substr(prefix.size()));
  ASSERT_TRUE(png);
  const auto picture = picture_decode::png::decode(*png);
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(picture->width, 256u);
  EXPECT_EQ(picture->height, 256u);
  // Drawn in the middle and transparent in the corners.
  const auto alpha = [&](std::size_t x, std::size_t y) { return picture->bytes[(y * 256 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(128, 128), 255);
}

TEST(PowerDesigns, TheSixInOrder) {
  EXPECT_EQ(json::write(power_designs()),
            R"([{"id":"x2","name":"X2"},{"id":"x3","name":"X3"},{"id":"glove","name":"Glove"},)"
            R"({"id":"snipe","name":"Snipe"},{"id":"shield","name":"Shield"},{"id":"fire","name":"Fire"}])");
}

}  // namespace
}  // namespace powers
