#include "player/frame/card.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <memory>
#include <thread>

#include "test_support/guarded_buffer.hpp"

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

// A PNG in one of libpng's own layouts whose columns below w / 2 are R 0x30,
// G 0x50, B 0xC0 and the others R 0xC0, G 0x50, B 0x30.
struct Layout {
  const char* name;
  int colour_type;  // PNG_COLOR_TYPE_RGB, _RGB_ALPHA or _PALETTE
  int interlace;    // PNG_INTERLACE_NONE or _ADAM7
};

void append_png(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

std::vector<std::uint8_t> split_png(std::uint32_t w, std::uint32_t h, const Layout& layout) {
  const std::array<png_color, 2> colours{{{0x30, 0x50, 0xC0}, {0xC0, 0x50, 0x30}}};
  const std::size_t channels = layout.colour_type == PNG_COLOR_TYPE_PALETTE ? 1
                               : layout.colour_type == PNG_COLOR_TYPE_RGB   ? 3
                                                                            : 4;
  std::vector<std::uint8_t> pixels(std::size_t{w} * h * channels);
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    const std::size_t side = i % w < w / 2 ? 0 : 1;
    std::uint8_t* px = pixels.data() + i * channels;
    if (channels == 1) {
      px[0] = static_cast<std::uint8_t>(side);
    } else {
      px[0] = colours[side].red, px[1] = colours[side].green, px[2] = colours[side].blue;
      if (channels == 4) px[3] = 200;
    }
  }
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append_png, nullptr);
  png_set_IHDR(png, info, w, h, 8, layout.colour_type, layout.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (channels == 1) png_set_PLTE(png, info, colours.data(), 2);
  std::vector<png_bytep> rows(h);
  for (std::uint32_t y = 0; y < h; ++y) rows[y] = pixels.data() + std::size_t{y} * w * channels;
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Cards of every width in three layouts, decoded into memory whose end
// touches an inaccessible page: a byte libpng wrote past the picture would
// end the test program, in every build.
TEST(DecodeCard, EveryWidthAndLayoutStaysInsideTheCallersMemory) {
  const Layout layouts[] = {{"RGB", PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE},
                            {"RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7},
                            {"palette", PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE}};
  for (const auto& [w, h] : {std::pair{1080u, 1920u}, {540u, 960u}, {1u, 1u}, {17u, 9u}, {1920u, 1080u}}) {
    for (const Layout& layout : layouts) {
      SCOPED_TRACE(testing::Message() << w << "x" << h << " " << layout.name);
      std::unique_ptr<test_support::GuardedBuffer> memory;
      auto size = frame::decode_card_into(split_png(w, h, layout), [&](std::uint32_t width, std::uint32_t height) {
        memory = std::make_unique<test_support::GuardedBuffer>(std::size_t{width} * height * 4);
        return memory->span();
      });
      ASSERT_TRUE(size) << size.error();
      ASSERT_EQ(size->width, w);
      ASSERT_EQ(size->height, h);
      for (const std::uint32_t y : {0u, h / 2, h - 1}) {
        const std::uint8_t* row = memory->data() + std::size_t{y} * w * 4;
        if (w > 1) {
          EXPECT_EQ(std::vector<int>(row, row + 4), (std::vector<int>{0xC0, 0x50, 0x30, 255}));
        }
        EXPECT_EQ(std::vector<int>(row + (w - 1) * 4, row + w * 4), (std::vector<int>{0x30, 0x50, 0xC0, 255}));
      }
    }
  }
  auto refused = frame::decode_card_into(split_png(2, 2, layouts[0]), [](std::uint32_t, std::uint32_t) {
    return std::span<std::uint8_t>();
  });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "no memory for the card");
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
