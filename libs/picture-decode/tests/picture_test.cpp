// The one picture decoder: kinds told by their first bytes, every kind to
// straight RGBA, the size check on the header before any pixel memory, and
// files that do not decode.
#include "picture_decode/picture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "picture_decode/testing/picture_files.hpp"

namespace picture_decode {
namespace {

using testing::filled;
using Bytes = std::vector<std::uint8_t>;

// Refuses nothing, so a failure in a test that uses it comes from the decoding and not from the
// check.
const SizeCheck kAny = [](std::uint32_t, std::uint32_t) { return std::optional<std::string>(); };

// A picture whose every pixel differs, with alpha that varies.
Bytes gradient(std::uint32_t width, std::uint32_t height, bool opaque) {
  Bytes pixels(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &pixels[(std::size_t{y} * width + x) * 4];
      // The factors keep a 37 x 23 picture from wrapping: red ends at 216, green at 198 and blue
      // falls to 142. Neighbouring pixels therefore differ little, which suits the lossy encoders.
      p[0] = static_cast<std::uint8_t>(x * 6);
      p[1] = static_cast<std::uint8_t>(y * 9);
      p[2] = static_cast<std::uint8_t>(200 - x - y);
      // Runs from 60 to 204 at that width and never reaches 0, since a lossless WebP encoder may
      // change the colour under fully transparent pixels.
      p[3] = opaque ? 255 : static_cast<std::uint8_t>(60 + x * 4);
    }
  return pixels;
}

// Expects b to be at least as long as a; the caller asserts equal sizes first. The bytes are
// widened to int, so 3 against 250 gives 247.
int largest_difference(const Bytes& a, const Bytes& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

TEST(KindOf, TheFirstBytesTellTheKind) {
  const Bytes png = testing::rgba_png(2, 2, filled(2, 2, {1, 2, 3, 4}));
  const Bytes jpeg = testing::rgba_jpeg(8, 8, filled(8, 8, {1, 2, 3, 255}));
  const Bytes webp = testing::rgba_webp(2, 2, filled(2, 2, {1, 2, 3, 4}), true);
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
  // Shares its first four bytes with WebP and differs only from offset 8.
  const Bytes wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  struct Case {
    const char* what;
    Bytes bytes;
    std::optional<Kind> kind;
  };
  // The cut cases stop inside a signature: 7 of the 8 PNG bytes, and 10 RIFF bytes, which end
  // after two letters of the form name.
  for (const Case& c : {Case{"png", png, Kind::Png}, Case{"jpeg", jpeg, Kind::Jpeg}, Case{"webp", webp, Kind::Webp},
                        Case{"gif", gif, std::nullopt}, Case{"riff wave", wave, std::nullopt},
                        Case{"png start only", Bytes(png.begin(), png.begin() + 7), std::nullopt},
                        Case{"riff cut short", Bytes(webp.begin(), webp.begin() + 10), std::nullopt},
                        Case{"nothing", {}, std::nullopt}})
    EXPECT_EQ(kind_of(c.bytes), c.kind) << c.what;
}

TEST(Decode, EveryKindGivesStraightRgbaOfItsSize) {
  // Neither side is a multiple of 8, so the JPEG case also covers blocks that are only partly
  // inside the picture.
  constexpr std::uint32_t kWidth = 37, kHeight = 23;
  const Bytes with_alpha = gradient(kWidth, kHeight, false);
  const Bytes opaque = gradient(kWidth, kHeight, true);
  struct Case {
    const char* what;
    Bytes file;
    const Bytes* expected;
    int tolerance;  // lossy kinds
  };
  // Lossless kinds must return the varying alpha exactly. JPEG stores no alpha, so it is compared
  // with the opaque picture, as is lossy WebP.
  for (const Case& c : {Case{"png", testing::rgba_png(kWidth, kHeight, with_alpha), &with_alpha, 0},
                        Case{"webp lossless", testing::rgba_webp(kWidth, kHeight, with_alpha, true), &with_alpha, 0},
                        Case{"webp lossy", testing::rgba_webp(kWidth, kHeight, opaque, false), &opaque, 40},
                        Case{"jpeg", testing::rgba_jpeg(kWidth, kHeight, opaque), &opaque, 40}}) {
    const Decoded picture = decode(c.file, kAny);
    ASSERT_TRUE(picture) << c.what << ": " << picture.error().text;
    EXPECT_EQ(picture->width, kWidth) << c.what;
    EXPECT_EQ(picture->height, kHeight) << c.what;
    ASSERT_EQ(picture->pixels.size(), c.expected->size()) << c.what;
    EXPECT_LE(largest_difference(picture->pixels, *c.expected), c.tolerance) << c.what;
    // The tolerance of 40 would let an alpha of 215 pass, so alpha is compared exactly here. The
    // pointer comparison limits the loop to the opaque cases, and it steps from byte 3 by whole
    // pixels.
    for (std::size_t i = 3; c.expected == &opaque && i < picture->pixels.size(); i += 4)
      ASSERT_EQ(picture->pixels[i], 255) << c.what << ": an opaque picture keeps alpha 255";
  }
}

// Each header claims far more than its bytes hold: the check sees the claimed
// size and its refusal comes back before any pixel memory is taken.
TEST(Decode, TheSizeCheckSeesTheHeadersSizeFirst) {
  Bytes webp_header = testing::rgba_webp(1000, 800, filled(1000, 800, {5, 5, 5, 255}), true);
  // A WebP file gives its size near its start, so the 64 bytes kept still say 1000 x 800.
  webp_header.resize(64);
  struct Case {
    const char* what;
    Bytes file;
    std::pair<std::uint32_t, std::uint32_t> claimed;
  };
  // Accepting the PNG's claim would mean about 17 GB of pixels.
  for (const Case& c : {Case{"png", testing::png_claiming(65'535, 65'535), {65'535, 65'535}},
                        Case{"jpeg", testing::jpeg_claiming(60'000, 50'000), {60'000, 50'000}},
                        Case{"webp", webp_header, {1000, 800}}}) {
    // Starts as 0 x 0, which no case claims, so a check that is never called fails the comparison
    // below.
    std::pair<std::uint32_t, std::uint32_t> seen{};
    const Decoded picture = decode(c.file, [&](std::uint32_t width, std::uint32_t height) {
      seen = {width, height};
      return std::optional<std::string>("too large");
    });
    EXPECT_EQ(seen, c.claimed) << c.what;
    ASSERT_FALSE(picture) << c.what;
    // Compares the flag along with the text: true marks the refusal as the check's own.
    EXPECT_EQ(picture.error(), (Failure{true, "too large"})) << c.what;
  }
}

TEST(Decode, FilesThatDoNotDecodeFailWithTheDecodersText) {
  const Bytes png = testing::rgba_png(16, 16, filled(16, 16, {1, 2, 3, 255}));
  // Cut at 20 bytes, only the RIFF and chunk headers are left and the size cannot be read; at 30
  // the size is there but the pixel data is not complete. The two cuts thus reach the two
  // different WebP failures.
  const Bytes webp = testing::rgba_webp(16, 16, filled(16, 16, {1, 2, 3, 255}), true);
  struct Case {
    const char* what;
    Bytes file;
    std::optional<Kind> as;  // nothing: by its first bytes
    std::string text;        // empty: any text
  };
  // A text is given where the decoder words the failure itself; it is left empty where the message
  // comes through libpng or TurboJPEG. The JPEG that claims 64 x 64 has data for 8 x 8 only, so it
  // passes the header and fails while its pixels are read.
  for (const Case& c : {
           Case{"png cut short", Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)),
                std::nullopt, ""},
           Case{"png of zero width", testing::png_claiming(0, 1), std::nullopt, ""},
           Case{"jpeg claiming more than its data", testing::jpeg_claiming(64, 64), std::nullopt, ""},
           Case{"webp cut in its header", Bytes(webp.begin(), webp.begin() + 20), Kind::Webp, "not a WebP picture"},
           Case{"webp cut in its data", Bytes(webp.begin(), webp.begin() + 30), std::nullopt,
                "the WebP picture does not decode"},
           Case{"png read as jpeg", png, Kind::Jpeg, ""},
           Case{"unknown kind", Bytes{'G', 'I', 'F', '8', '9', 'a'}, std::nullopt, "not a PNG, JPEG or WebP picture"},
       }) {
    // Naming the kind skips the signature test, which is how PNG bytes get as far as the JPEG
    // reader.
    const Decoded picture = c.as ? decode(c.file, *c.as, kAny) : decode(c.file, kAny);
    ASSERT_FALSE(picture) << c.what;
    // kAny accepts every size, so the flag must stay false even for the PNG of zero width.
    EXPECT_FALSE(picture.error().refused) << c.what;
    EXPECT_FALSE(picture.error().text.empty()) << c.what;
    if (!c.text.empty()) {
      EXPECT_EQ(picture.error().text, c.text) << c.what;
    }
  }
}

}  // namespace
}  // namespace picture_decode
