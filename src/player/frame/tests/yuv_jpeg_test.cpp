/*
 * Checks the conversions from NV12 and I420 to BGRA, and the JPEG encoders built on them, against
 * known colours, exact error texts and each other. The shortcuts are held to the long way round: a
 * sampled conversion must give the pixels of a whole one, and the base64 preview must equal a
 * whole frame converted, sampled and encoded step by step. Since JPEG loses detail, the encoded
 * pictures are decoded again with TurboJPEG and compared within tolerances, while the conversions
 * must match exactly.
 */
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "base/base64.hpp"
#include "player/frame/jpeg.hpp"
#include "player/frame/yuv.hpp"
#include "player/frame/testing/test_frames.hpp"

namespace {

namespace frame = player::frame;
using player::frame::testing::pixel;

// One flat colour: w x h luma bytes, then a U, V pair for each 2 x 2 block. A 2 x 2 frame is 4 + 2
// = 6 bytes long.
std::vector<std::uint8_t> nv12_of(std::uint32_t w, std::uint32_t h, std::uint8_t y, std::uint8_t u, std::uint8_t v) {
  std::vector<std::uint8_t> px(std::size_t{w} * h, y);
  for (std::size_t i = 0; i < std::size_t{w} * h / 4; ++i) px.push_back(u), px.push_back(v);
  return px;
}

TEST(Yuv, Bt601Table) {
  struct Case {
    std::uint8_t y, u, v;
    std::array<std::uint8_t, 4> bgra;
  };
  // Luma runs from 16 (black) to 235 (white) and chroma is neutral at 128. For 82, 90, 240 the
  // luma part is 1.164 x 66 = 76.8; red adds 1.596 x 112 and reaches 255, green comes to about 1
  // and blue to about 0.
  for (const Case& c : {Case{16, 128, 128, {0, 0, 0, 255}}, Case{235, 128, 128, {255, 255, 255, 255}},
                        Case{82, 90, 240, {0, 1, 255, 255}}, Case{41, 240, 110, {255, 0, 0, 255}}}) {
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(frame::nv12_to_bgra(nv12_of(2, 2, c.y, c.u, c.v), 2, 2, out));
    EXPECT_EQ(pixel(out, 2, 1, 1), c.bgra) << int(c.y);
  }
}

TEST(Yuv, ChromaLayoutsPickTheBlockOfEachPixel) {
  // 4 x 2: the left 2 x 2 block is neutral, the right one strongly red.
  std::vector<std::uint8_t> i420(8, 82);
  i420.insert(i420.end(), {128, 90, 128, 240});  // U plane, then V plane
  std::vector<std::uint8_t> nv12(8, 82);
  // The same chroma as above, but interleaved: the pair 128, 128 for the left block, then 90, 240
  // for the right one.
  nv12.insert(nv12.end(), {128, 128, 90, 240});
  std::vector<std::uint8_t> a, b;
  ASSERT_TRUE(frame::i420_to_bgra(i420, 4, 2, a));
  ASSERT_TRUE(frame::nv12_to_bgra(nv12, 4, 2, b));
  EXPECT_EQ(a, b);
  // Neutral chroma leaves the luma part alone: (82 - 16) x 1.164 is 76.8, rounded to 77 in all
  // three colours.
  EXPECT_EQ(pixel(a, 4, 1, 1), (std::array<std::uint8_t, 4>{77, 77, 77, 255}));
  EXPECT_EQ(pixel(a, 4, 2, 0), (std::array<std::uint8_t, 4>{0, 1, 255, 255}));
}

TEST(Yuv, Errors) {
  std::vector<std::uint8_t> out;
  // The buffer is longer than the 3,113,280 bytes such a frame would take, so the odd width is the
  // reason for the refusal, not the length.
  EXPECT_EQ(frame::nv12_to_bgra(std::vector<std::uint8_t>(4'000'000), 1081, 1920, out).error(),
            "NV12 needs even, non-zero dimensions, got 1081x1920");
  // A 2 x 2 frame needs 6 bytes, so 5 is one too few.
  EXPECT_EQ(frame::nv12_to_bgra(std::vector<std::uint8_t>(5), 2, 2, out).error(), "short NV12 frame");
  EXPECT_EQ(frame::i420_to_bgra(std::vector<std::uint8_t>(5), 2, 2, out).error(), "short I420 frame");
}

// A 1080 x 1920 NV12 frame whose every luma and chroma byte differs from its neighbours.
std::vector<std::uint8_t> patterned_nv12() {
  std::vector<std::uint8_t> px(std::size_t{1080} * 1920 * 3 / 2);
  // Each step of i adds about 324,027.8 after the shift, which is 187 or 188 modulo 256, so bytes
  // next to each other differ.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  return px;
}

TEST(Yuv, SampledConversionKeepsThePixelsOfTheWholeConversion) {
  const auto nv12 = patterned_nv12();
  std::vector<std::uint8_t> whole;
  ASSERT_TRUE(frame::nv12_to_bgra(nv12, 1080, 1920, whole));
  // Steps 3 and 7 land on odd and even columns and rows in turn, so they read different corners of
  // the chroma blocks; step 4 always reads the same corner.
  for (std::uint32_t step : {1u, 3u, 4u, 7u}) {
    std::vector<std::uint8_t> sampled;
    ASSERT_TRUE(frame::nv12_sampled_bgra(nv12, 1080, 1920, step, sampled));
    // The division drops what is left at the right and bottom: step 7 gives 154 x 274 pixels, the
    // last taken from column 1071 and row 1911.
    const std::uint32_t w = 1080 / step, h = 1920 / step;
    ASSERT_EQ(sampled.size(), std::size_t{w} * h * 4) << step;
    for (std::uint32_t r = 0; r < h; ++r)
      for (std::uint32_t c = 0; c < w; ++c)
        ASSERT_EQ(pixel(sampled, w, c, r), pixel(whole, 1080, c * step, r * step)) << step << " at " << c << "," << r;
  }
  std::vector<std::uint8_t> out;
  EXPECT_EQ(frame::nv12_sampled_bgra(nv12, 1080, 1920, 0, out).error(), "sampling step must be at least 1");
  EXPECT_EQ(frame::nv12_sampled_bgra(std::vector<std::uint8_t>(5), 2, 2, 1, out).error(), "short NV12 frame");
}

// Reads the size from the JPEG header alone, without decoding any pixels.
std::pair<int, int> jpeg_size(const std::vector<std::uint8_t>& jpeg) {
  tjhandle tj = tjInitDecompress();
  int w = 0, h = 0, sub = 0, cs = 0;
  EXPECT_EQ(tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &w, &h, &sub, &cs), 0);
  tjDestroy(tj);
  return {w, h};
}

TEST(Jpeg, StepTakesEveryNthPixel) {
  const auto full = player::frame::testing::solid(1080, 1920, {0, 0, 255});
  auto small = frame::bgra_jpeg(full.data, 1080, 1920, 4, 90);
  ASSERT_TRUE(small);
  EXPECT_EQ(jpeg_size(*small), (std::pair{270, 480}));

  // Red stays red: the buffer handed to the encoder is red, green, blue.
  tjhandle tj = tjInitDecompress();
  std::vector<std::uint8_t> rgb(270 * 480 * 3);
  // A pitch of 0 tells TurboJPEG that the rows are packed, 270 x 3 bytes each.
  ASSERT_EQ(tjDecompress2(tj, small->data(), small->size(), rgb.data(), 270, 0, 480, TJPF_RGB, 0), 0);
  tjDestroy(tj);
  // The bounds leave room for JPEG loss, yet swapped red and blue would fail by a wide margin.
  EXPECT_GT(rgb[0], 240);
  EXPECT_LT(rgb[1], 16);
  EXPECT_LT(rgb[2], 16);
}

TEST(Jpeg, PreviewIsBase64OfAJpeg) {
  auto text = frame::preview_jpeg_base64(nv12_of(1080, 1920, 16, 128, 128), 1080, 1920, 4);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->starts_with("/9j/"));  // the JPEG start-of-image marker
  // Base64 writes four characters for each three bytes and pads the last group. The leading bytes
  // FF D8 FF become the indices 63, 61, 35, 63, which are the four characters above.
  EXPECT_EQ(text->size() % 4, 0u);
  EXPECT_EQ(frame::preview_jpeg_base64(std::vector<std::uint8_t>(5), 2, 2, 1).error(), "short NV12 frame");
}

TEST(Jpeg, PreviewIsTheWholeFrameSampledAndEncoded) {
  const auto nv12 = patterned_nv12();
  std::vector<std::uint8_t> whole;
  ASSERT_TRUE(frame::nv12_to_bgra(nv12, 1080, 1920, whole));
  // Step 4 and quality 70 must be what the preview uses, since the two texts are compared
  // character for character below.
  auto jpeg = frame::bgra_jpeg(whole, 1080, 1920, 4, 70);
  ASSERT_TRUE(jpeg);
  auto text = frame::preview_jpeg_base64(nv12, 1080, 1920, 4);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, base::base64_encode(*jpeg));
}

TEST(Jpeg, RefusesShortInput) {
  // 2 x 2 pixels of four bytes make 16; the message gives the length found, then the length
  // needed.
  EXPECT_EQ(frame::bgra_jpeg(std::vector<std::uint8_t>(15), 2, 2, 1, 90).error(), "short BGRA frame: 15 < 16");
  EXPECT_EQ(frame::rgba_jpeg(std::vector<std::uint8_t>(15), 2, 2, 90).error(), "short RGBA picture: 15 < 16");
}

// An RGBA picture whose pixel (x, y) is `colour(x, y)` as {r, g, b}, its alpha bytes left at 0.
template <typename Colour>
std::vector<std::uint8_t> rgba_picture(std::uint32_t w, std::uint32_t h, Colour colour) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4, 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::array<std::uint8_t, 3> c = colour(x, y);
      std::copy(c.begin(), c.end(), px.begin() + (std::size_t{y} * w + x) * 4);
    }
  return px;
}

// The live preview's JPEG form looks like the picture: flat colours come back
// within a few steps, hard coloured edges (text over the picture) within a
// little more on average, and the alpha bytes, which the output never uses,
// do not matter.
TEST(Jpeg, RgbaPictureComesBackNearlyAsItWas) {
  using Rgb = std::array<std::uint8_t, 3>;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> picture;
    int worst;         // largest difference of any byte
    double mean;       // largest mean difference
    std::size_t most;  // largest JPEG file
  };
  const Case cases[] = {
      {"two flat halves", rgba_picture(270, 480, [](std::uint32_t x, std::uint32_t) {
         // The flat halves must compress to a fiftieth of their raw size, 518,400 / 50 = 10,368
         // bytes.
         return x < 135 ? Rgb{0x30, 0x50, 0xC0} : Rgb{0xC0, 0x50, 0x30};
       }), 8, 1.0, 270 * 480 * 4 / 50},
      {"coloured checks three pixels wide", rgba_picture(270, 480, [](std::uint32_t x, std::uint32_t y) {
         // Checks of 3 x 5 pixels do not line up with JPEG's 8 x 8 blocks, so blocks hold hard
         // edges and the allowed differences are larger.
         return (x / 3 + y / 5) % 2 ? Rgb{250, 250, 40} : Rgb{200, 20, 120};
       }), 48, 8.0, 270 * 480 * 4},
  };
  for (const Case& c : cases) {
    auto jpeg = frame::rgba_jpeg(c.picture, 270, 480, 90);
    ASSERT_TRUE(jpeg) << c.name;
    EXPECT_LE(jpeg->size(), c.most) << c.name;
    EXPECT_EQ(jpeg_size(*jpeg), (std::pair{270, 480})) << c.name;
    std::vector<std::uint8_t> back(c.picture.size());
    tjhandle tj = tjInitDecompress();
    ASSERT_EQ(tjDecompress2(tj, jpeg->data(), jpeg->size(), back.data(), 270, 0, 480, TJPF_RGBX, 0), 0) << c.name;
    tjDestroy(tj);
    int worst = 0;
    double sum = 0;
    for (std::size_t i = 0; i < back.size(); ++i) {
      // The fourth byte of an RGBX pixel carries no picture data, so it is left out here and in
      // the count the mean is divided by.
      if (i % 4 == 3) continue;
      const int d = std::abs(int{back[i]} - int{c.picture[i]});
      worst = std::max(worst, d), sum += d;
    }
    EXPECT_LE(worst, c.worst) << c.name;
    EXPECT_LE(sum / (back.size() / 4 * 3), c.mean) << c.name;
  }
}

}  // namespace
