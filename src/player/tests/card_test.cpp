#include "player/frame/card.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <thread>

namespace {

namespace frame = player::frame;

std::vector<std::uint8_t> make_png(std::uint32_t w, std::uint32_t h, png_uint_32 format,
                                   const std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = format;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr));
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  return out;
}

TEST(DecodeCard, RgbaBecomesOpaqueBgra) {
  auto card = frame::decode_card(make_png(2, 1, PNG_FORMAT_RGBA, {10, 20, 30, 0, 40, 50, 60, 128}));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->width, 2u);
  EXPECT_EQ(card->height, 1u);
  EXPECT_TRUE(card->is_full_bgra());
  EXPECT_EQ(card->pts, 0u);
  EXPECT_EQ(card->data, (std::vector<std::uint8_t>{30, 20, 10, 255, 60, 50, 40, 255}));
}

TEST(DecodeCard, SixteenBitSamplesKeepTheirHighByte) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 1;
  image.height = 1;
  image.format = PNG_FORMAT_LINEAR_RGB;
  const std::vector<png_uint_16> pixel = {0x8081, 0x40ff, 0xffff};
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_get_memory_size(image, size, 0, pixel.data(), 0, nullptr));
  std::vector<std::uint8_t> png(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixel.data(), 0, nullptr));
  png.resize(size);
  auto card = frame::decode_card(png);
  ASSERT_TRUE(card) << card.error();
  EXPECT_EQ(card->data, (std::vector<std::uint8_t>{0xff, 0x40, 0x80, 255}));
}

TEST(DecodeCard, TruncatedFileGivesThePngError) {
  auto png = make_png(4, 4, PNG_FORMAT_RGB, std::vector<std::uint8_t>(48, 9));
  png.resize(png.size() - 20);
  auto r = frame::decode_card(png);
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
}

TEST(DecodeCard, GreyscaleIsRefusedByName) {
  EXPECT_EQ(frame::decode_card(make_png(1, 1, PNG_FORMAT_GRAY, {7})).error(), "unsupported card color type Grayscale");
  EXPECT_EQ(frame::decode_card(make_png(1, 1, PNG_FORMAT_GA, {7, 8})).error(),
            "unsupported card color type GrayscaleAlpha");
}

TEST(DecodeCard, BrokenBytesGiveThePngError) {
  const std::vector<std::uint8_t> junk = {1, 2, 3, 4};
  auto r = frame::decode_card(junk);
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
}

TEST(StandbyCard, IsADarkPortraitFrameSharedByAllThreads) {
  const vcam_core::DecodedFrame* seen[2] = {};
  std::thread other([&] { seen[0] = &frame::standby_card(); });
  seen[1] = &frame::standby_card();
  other.join();
  EXPECT_EQ(seen[0], seen[1]);
  const auto& card = *seen[1];
  EXPECT_EQ(card.width, 1080u);
  EXPECT_EQ(card.height, 1920u);
  ASSERT_TRUE(card.is_full_bgra());
  EXPECT_EQ(card.data[3], 255);
  EXPECT_LT(card.data[0] + card.data[1] + card.data[2], 3 * 20);  // dark corner
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < card.data.size(); i += 4) sum += card.data[i] + card.data[i + 1] + card.data[i + 2];
  EXPECT_LT(sum / (card.data.size() / 4), 3u * 48);  // dark overall
}

}  // namespace
