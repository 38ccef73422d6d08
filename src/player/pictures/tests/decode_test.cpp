// Still pictures from their bytes: the kinds told by their first bytes, the
// PNG layouts, real-size pictures of every kind, the pixel limits checked on
// the header, cut-short files, and the reduction to overlay pictures.
#include "player/pictures/decode.hpp"

#include <gtest/gtest.h>

#include <string>

#include "picture_decode/testing/picture_files.hpp"

namespace player::pictures {
namespace {

namespace test = picture_decode::testing;

using test::filled;
using Bytes = std::vector<std::uint8_t>;

// Left half one colour, right half (from column width / 2) another.
Bytes split(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> left,
            std::array<std::uint8_t, 4> right) {
  // The whole picture starts in the left colour and the loop overwrites the rest, so an odd width
  // gives the right half the extra column: at width 1081 the left has columns 0 to 539 and the
  // right 540 to 1080.
  Bytes pixels = filled(width, height, left);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = width / 2; x < width; ++x)
      std::copy(right.begin(), right.end(), pixels.begin() + (std::size_t{y} * width + x) * 4);
  return pixels;
}

// The caller keeps `x` and `y` inside the picture, since nothing checks them here. The row is
// widened to size_t before the multiplication so that the offset is not computed in 32 bits.
std::array<std::uint8_t, 4> pixel(const Rgba& picture, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t{y} * picture.width + x) * 4;
  return {picture.pixels[at], picture.pixels[at + 1], picture.pixels[at + 2], picture.pixels[at + 3]};
}

// Most starts end at or just short of the length at which a kind can be told, so a reader that
// trusts the first bytes without looking at the length would show up here.
TEST(DecodeRgba, ShortStartsAndKindsWithoutADecoderAreNoPicture) {
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 0, 0x3B};
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"two bytes of a JPEG start", {0xFF, 0xD8}},
      {"three bytes that are not FF D8 FF", {0xFF, 0xD8, 0x00}},
      {"three bytes FF D8 FF", {0xFF, 0xD8, 0xFF}},
      {"seven bytes starting FF D8 FF", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J'}},
      {"the PNG signature alone", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
      {"seven bytes of the PNG signature", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}},
      {"RIFF and WEBP in twelve bytes", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}},
      {"RIFF and WEB in eleven bytes", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B'}},
      {"a whole GIF, which scene pictures do not take", gif},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(decode_rgba(c.bytes, kScenePictureMaxPixels));
    EXPECT_FALSE(decode(c.bytes));
  }
}

// The 2-bit grey case packs its samples from the high bits down: 1101 holds 3 and 1, which widen
// by 85 to 255 and 85, and the low four bits are padding. The palette case lists two alphas for
// three colours, so the third colour must come out opaque.
TEST(DecodeRgba, EveryPngLayoutBecomesStraightRgba) {
  struct Case {
    const char* what;
    test_support::PngPicture png;
    Bytes rgba;
  } cases[] = {
      {"16 bits a channel keep their high bytes",
       {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0}},
       {0x12, 0x56, 0x9a, 0xde}},
      {"16-bit RGB becomes opaque", {1, 1, PNG_COLOR_TYPE_RGB, 16, {0xff, 0, 0x80, 1, 0x01, 0xff}}, {0xff, 0x80, 0x01, 255}},
      {"a palette with transparency gives each pixel its alpha",
       {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}, {0, 128}},
       {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255}},
      {"8-bit grey has equal red, green and blue", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 200}}, {7, 7, 7, 255, 200, 200, 200, 255}},
      {"2-bit grey is widened", {2, 1, PNG_COLOR_TYPE_GRAY, 2, {0b1101'0000}}, {255, 255, 255, 255, 85, 85, 85, 255}},
      {"grey with alpha keeps its alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {90, 30}}, {90, 90, 90, 30}},
      {"RGBA is copied unchanged", {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4}}, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected bytes are not premultiplied: grey 90 with alpha 30 stays 90, 90, 90, 30.
    const auto decoded = decode_rgba(test_support::encode_png(c.png), kScenePictureMaxPixels);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, c.png.width);
    // Every case above is a single row high.
    EXPECT_EQ(decoded->height, 1u);
    EXPECT_EQ(decoded->pixels, c.rgba);
  }
}

TEST(DecodeRgba, RealSizePicturesOfEveryKindKeepTheirSizeAndColours) {
  struct Case {
    const char* what;
    std::uint32_t width, height;
    // A plain function pointer, so the lambdas in the table may capture nothing; they are there to
    // fix the lossless flag or to fit the signature.
    Bytes (*encode)(std::uint32_t, std::uint32_t, const Bytes&);
    // Also decides the alpha of the right half and the colour tolerance below.
    bool exact;  // lossless
  } cases[] = {
      {"PNG 1080 x 1920", 1080, 1920, [](std::uint32_t w, std::uint32_t h, const Bytes& p) { return test::rgba_png(w, h, p); }, true},
      {"PNG of odd width", 1081, 1919, [](std::uint32_t w, std::uint32_t h, const Bytes& p) { return test::rgba_png(w, h, p); }, true},
      {"JPEG of odd width", 1079, 1920, test::rgba_jpeg, false},
      {"lossless WebP of odd width", 1081, 1920,
       [](std::uint32_t w, std::uint32_t h, const Bytes& p) { return test::rgba_webp(w, h, p, true); }, true},
      {"lossy WebP 1080 x 1920", 1080, 1920,
       [](std::uint32_t w, std::uint32_t h, const Bytes& p) { return test::rgba_webp(w, h, p, false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // JPEG and lossy WebP carry no alpha: their right half is opaque too.
    const std::uint8_t right_alpha = c.exact ? 0x40 : 255;
    // With alpha 0x40 the right half's red must still read 0xC0. A decoder that premultiplied
    // would give about 0x30 there and fail the exact cases.
    const Bytes file = c.encode(c.width, c.height,
                                split(c.width, c.height, {0x30, 0x50, 0xC0, 255}, {0xC0, 0x50, 0x30, right_alpha}));
    const auto decoded = decode_rgba(file, kScenePictureMaxPixels);
    // Stops the test on a refusal, because the lines below dereference the result.
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, c.width);
    ASSERT_EQ(decoded->height, c.height);
    ASSERT_EQ(decoded->pixels.size(), std::size_t{c.width} * c.height * 4);
    const int tolerance = c.exact ? 0 : 6;
    // All three points lie in the left half. The last is four columns short of the border, 536 at
    // width 1081, to keep away from the blur that lossy coding leaves along a colour edge.
    for (auto [x, y] : {std::pair{0u, 0u}, {c.width / 4, c.height / 2}, {c.width / 2 - 4, c.height - 1}}) {
      const auto p = pixel(*decoded, x, y);
      // Red and blue trade values between the halves, so these two channels reveal swapped
      // channels or a misplaced border. Green is 0x50 on both sides and would reveal neither, so
      // it is not checked.
      EXPECT_NEAR(p[0], 0x30, tolerance);
      EXPECT_NEAR(p[2], 0xC0, tolerance);
      EXPECT_EQ(p[3], 255);
    }
    // The very last pixel lands in the wrong place if rows of an odd width were padded or shifted
    // while being copied.
    const auto last = pixel(*decoded, c.width - 1, c.height - 1);
    EXPECT_NEAR(last[0], 0xC0, tolerance);
    EXPECT_NEAR(last[2], 0x30, tolerance);
    EXPECT_EQ(last[3], right_alpha);

    // The same file cut short anywhere is no picture.
    for (std::size_t keep : {file.size() / 2, file.size() - 16, std::size_t{40}}) {
      // Half the file loses picture data, 40 bytes leave little more than headers, and 16 bytes
      // off the end take a PNG's 12-byte end chunk and four bytes of the chunk before it.
      EXPECT_FALSE(decode_rgba(std::span(file).first(keep), kScenePictureMaxPixels)) << keep;
    }
  }
}

TEST(DecodeRgba, ThePixelLimitIsOnTheProductOfTheSides) {
  // 4096 x 4096 is exactly 16,777,216 pixels, so the limit itself is still allowed. One more
  // column makes 16,781,312 and is refused below.
  const Bytes square = test::rgba_png(4096, 4096, filled(4096, 4096, {1, 2, 3, 255}));
  EXPECT_TRUE(decode_rgba(square, kScenePictureMaxPixels));
  EXPECT_EQ(decode_rgba(square, kOverlayMaxPixels).error(), "picture 4096 x 4096 has more than 4194304 pixels");
  EXPECT_EQ(decode_rgba(test::rgba_png(4097, 4096, filled(4097, 4096, {1, 2, 3, 255})), kScenePictureMaxPixels).error(),
            "picture 4097 x 4096 has more than 16777216 pixels");
  // A long picture passes when its pixels do, whatever its longer side.
  const auto row = decode_rgba(test::rgba_png(5000, 1, filled(5000, 1, {1, 2, 3, 255})), kOverlayMaxPixels);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->width, 5000u);
}

TEST(DecodeRgba, HostileHeadersAreRefusedBeforeAnyPixelMemoryIsTaken) {
  // Each claims gigabytes over a few bytes of data: were its buffer made
  // first, the sanitizer would stop the test on the allocation.
  EXPECT_EQ(decode_rgba(test::png_claiming(65'535, 65'535), kScenePictureMaxPixels).error(),
            "picture 65535 x 65535 has more than 16777216 pixels");
  // The widest side a PNG may have: refused by the pixel rule like any other kind.
  EXPECT_EQ(decode_rgba(test::png_claiming(0x7fff'ffff, 1), kScenePictureMaxPixels).error(),
            "picture 2147483647 x 1 has more than 16777216 pixels");
  // Zero pixels would pass any upper limit, so an empty side needs its own refusal, with the
  // general message instead of the pixel one.
  EXPECT_EQ(decode_rgba(test::png_claiming(0, 1), kScenePictureMaxPixels).error(), kNotAPicture);
  // A side of exactly 16,384 passes the side rule, so the message must name the pixel count, here
  // 268,435,456.
  EXPECT_EQ(decode_rgba(test::jpeg_claiming(16'384, 16'384), kScenePictureMaxPixels).error(),
            "picture 16384 x 16384 has more than 16777216 pixels");
  // Sides above 16,384 are refused whatever the budget.
  EXPECT_EQ(decode_rgba(test::jpeg_claiming(16'385, 1), 1ull << 40).error(),
            "picture 16385 x 1 has a side over 16384 pixels");
  // The claimed size is allowed, the data is an 8 x 8 picture: cut short.
  EXPECT_FALSE(decode_rgba(test::jpeg_claiming(64, 64), kScenePictureMaxPixels));
  // The RIFF header and the first chunk's head take 20 bytes, so the cut leaves ten bytes of chunk
  // data. The size can still be read from those, and the refusal has to come from the missing
  // picture data.
  Bytes webp = test::rgba_webp(16, 16, filled(16, 16, {1, 2, 3, 255}), true);
  webp.resize(30);
  EXPECT_FALSE(decode_rgba(webp, kScenePictureMaxPixels));
}

// The longer side becomes 256 and the shorter is scaled by the same ratio, rounded down but never
// below 1: 300 x 100 gives 100 * 256 / 300 = 85, and 2000 x 1 would give 0 without that floor.
// Smaller pictures are not enlarged.
TEST(Decode, LongerSidesAboveTheOverlaySideAreReduced) {
  struct Case {
    std::uint32_t width, height, reduced_width, reduced_height;
  } cases[] = {{256, 256, 256, 256}, {300, 100, 256, 85}, {2000, 1, 256, 1}, {3000, 2, 256, 1}, {7, 3, 7, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    // One opaque colour throughout, so averaging and premultiplying both leave it unchanged and
    // the first pixel can be compared exactly.
    const auto image = decode(test::rgba_png(c.width, c.height, filled(c.width, c.height, {90, 60, 30, 255})));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), c.reduced_width);
    EXPECT_EQ(image->height(), c.reduced_height);
    EXPECT_EQ(image->pixels()[0], 90);
    EXPECT_EQ(image->pixels()[3], 255);
  }
}

TEST(Decode, TransparentPixelsNeverTintTheirBox) {
  // Halving makes boxes of 2 x 2 pixels and the colours meet at column 256, so no box mixes them.
  // The green has alpha 0 and must vanish altogether.
  const auto image = decode(test::rgba_png(512, 512, split(512, 512, {255, 0, 0, 255}, {0, 255, 0, 0})));
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width(), 256u);
  const auto px = image->pixels();
  const std::size_t row = 256 * 4;
  for (std::size_t y : {0u, 255u}) {
    EXPECT_EQ(std::vector<std::uint8_t>(px.begin() + y * row, px.begin() + y * row + 4), (Bytes{255, 0, 0, 255}));
    // Counts back from the end to the last pixel of row `y`: for row 0 that is 255 rows and 4
    // bytes before the end, byte 1020.
    EXPECT_EQ(std::vector<std::uint8_t>(px.end() - 4 - (255 - y) * row, px.end() - (255 - y) * row),
              (Bytes{0, 0, 0, 0}));
  }

  // A box of one half-transparent and one fully transparent pixel keeps the
  // colour and halves the alpha; the image then premultiplies it.
  Bytes stripes(512 * 4);
  // Only even pixels are written; the odd ones keep the zeros of the fresh vector and are fully
  // transparent black.
  for (std::size_t x = 0; x < 512; x += 2) std::copy_n(Bytes{200, 100, 50, 128}.begin(), 4, stripes.begin() + x * 4);
  const auto halved = decode(test::rgba_png(512, 1, stripes));
  ASSERT_TRUE(halved);
  // The mean of 128 and 0.
  const std::uint8_t alpha = 64;
  // Divides by 255 rounding to the nearest: 200 gives (12800 + 127) / 255 = 50. Had the
  // transparent neighbour counted in the colour, red would have averaged to 100 and come out as
  // 25.
  auto premultiplied = [&](int c) { return static_cast<std::uint8_t>((c * alpha + 127) / 255); };
  EXPECT_EQ(Bytes(halved->pixels().begin(), halved->pixels().begin() + 4),
            (Bytes{premultiplied(200), premultiplied(100), premultiplied(50), alpha}));
}

}  // namespace
}  // namespace player::pictures
