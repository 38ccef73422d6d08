/*
 * Encodes small synthetic faces with encode_face and checks the bytes it returns, for BMP and for
 * JPEG. The faces carry their own coordinates as colours, so a pixel read back through bmp_pixel
 * tells which face pixel landed there. BMP output is checked byte by byte through the
 * little-endian readers, while JPEG output is lossy and so is decoded again and compared within a
 * tolerance. Sizes are asserted before contents, because the readers index without a bounds check.
 */
#include "streamdeck/face_encoding.hpp"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "streamdeck/kind.hpp"

namespace streamdeck {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Rgb = std::array<std::uint8_t, 3>;

// Reads four bytes, lowest first. The last byte is widened before its shift because a byte of 0x80
// or more, promoted to int and shifted by 24, would reach the sign bit. The caller keeps at + 3
// inside the vector.
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t u16_at(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); }

// The pixel at column x, row y (from the top) of a 24-bit bottom-up BMP.
Rgb bmp_pixel(const Bytes& bmp, std::uint32_t n, std::uint32_t x, std::uint32_t y) {
  // Rows are rounded up to a multiple of four bytes: n = 5 gives (15 + 3) / 4 * 4 = 16, while n =
  // 4 stays at 12.
  const std::uint32_t stride = (n * 3 + 3) / 4 * 4;
  // Pixels start after 54 header bytes, and the bottom row comes first. For n = 4 the top left
  // pixel is at 54 + 3 * 12 = 90.
  const std::size_t at = 54 + std::size_t{n - 1 - y} * stride + x * 3;
  return {bmp[at + 2], bmp[at + 1], bmp[at]};
}

// A face whose every pixel differs from every other.
Bytes distinct_face(std::uint32_t n) {
  // Coordinates are narrowed to a byte, so pixels stay distinct up to n = 256. The colours must
  // agree with face_pixel, which the tests use as the expected value.
  Bytes rgb;
  for (std::uint32_t y = 0; y < n; ++y)
    for (std::uint32_t x = 0; x < n; ++x) rgb.insert(rgb.end(), {std::uint8_t(x), std::uint8_t(y), std::uint8_t(200)});
  return rgb;
}
Rgb face_pixel(std::uint32_t x, std::uint32_t y) { return {std::uint8_t(x), std::uint8_t(y), 200}; }

TEST(FaceEncodingTest, EveryOrientationOfTheModelTable) {
  // Being constexpr, last can be used in the lambdas below without a capture, and a lambda without
  // captures is what converts to the plain function pointer in Case.
  constexpr std::uint32_t n = 4, last = n - 1;
  struct Case {
    const char* what;
    std::uint8_t flip, rotation;
    // The face pixel that shows at (x, y) of the key.
    Rgb (*expected)(std::uint32_t x, std::uint32_t y);
  };
  const Case cases[] = {
      {"as drawn", 0, 0, [](std::uint32_t x, std::uint32_t y) { return face_pixel(x, y); }},
      {"half turn", 2, 0, [](std::uint32_t x, std::uint32_t y) { return face_pixel(last - x, last - y); }},
      {"transposed", 1, 1, [](std::uint32_t x, std::uint32_t y) { return face_pixel(y, x); }},
      // Counter-clockwise: the face's top right corner comes to the key's top left.
      {"quarter turn counter-clockwise", 0, 2,
       [](std::uint32_t x, std::uint32_t y) { return face_pixel(last - y, x); }},
  };
  const Bytes face = distinct_face(n);
  for (const Case& c : cases) {
    // FaceSpec takes rotation before flip, the reverse of the order in Case.
    const Bytes bmp = encode_face(FaceSpec{n, c.rotation, c.flip, false}, face);
    ASSERT_EQ(bmp.size(), 54u + 12 * n) << c.what;
    for (std::uint32_t y = 0; y < n; ++y)
      for (std::uint32_t x = 0; x < n; ++x)
        EXPECT_EQ(bmp_pixel(bmp, n, x, y), c.expected(x, y)) << c.what << " at " << x << "," << y;
  }
  // Every model with key images uses one of these orientations.
  for (std::uint8_t k = 0; k < Kind::kCount; ++k) {
    // Numbers below kCount must all give a kind, since the result is dereferenced unchecked.
    // Models without a face are passed over.
    const auto spec = Kind::from_number(k)->model().face;
    if (!spec) continue;
    const bool listed = std::ranges::any_of(cases, [&](const Case& c) {
      return c.flip == spec->flip && c.rotation == spec->rotation;
    });
    EXPECT_TRUE(listed) << "kind " << int(k);
  }
}

TEST(FaceEncodingTest, BmpFileOfAKeyFace) {
  struct Case {
    std::uint32_t size;
    std::size_t bytes;
  };
  // 72 * 72 * 3 + 54 = 15606 and 80 * 80 * 3 + 54 = 19254; rows of 216 and 240 bytes need no
  // padding.
  for (const Case c : {Case{72, 15606}, Case{80, 19254}}) {
    Bytes face(std::size_t{c.size} * c.size * 3, 0);
    face[0] = 10, face[1] = 20, face[2] = 30;  // top left, red green blue
    const Bytes bmp = encode_face(FaceSpec{c.size, 0, 0, false}, face);
    ASSERT_EQ(bmp.size(), c.bytes);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(u32_at(bmp, 2), c.bytes);
    EXPECT_EQ(u32_at(bmp, 6), 0u);
    EXPECT_EQ(u32_at(bmp, 10), 54u);
    EXPECT_EQ(u32_at(bmp, 14), 40u);
    EXPECT_EQ(u32_at(bmp, 18), c.size);
    EXPECT_EQ(u32_at(bmp, 22), c.size);  // positive: bottom-up rows
    EXPECT_EQ(u16_at(bmp, 26), 1);
    EXPECT_EQ(u16_at(bmp, 28), 24);
    EXPECT_EQ(u32_at(bmp, 30), 0u);
    EXPECT_EQ(u32_at(bmp, 34), c.bytes - 54);
    EXPECT_EQ(u32_at(bmp, 38), 3780u);
    EXPECT_EQ(u32_at(bmp, 42), 3780u);
    EXPECT_EQ(u32_at(bmp, 46), 0u);
    EXPECT_EQ(u32_at(bmp, 50), 0u);
    // The top row is stored last, its first pixel as blue, green, red.
    const std::size_t top_row = c.bytes - c.size * 3;
    EXPECT_EQ(Bytes(bmp.begin() + top_row, bmp.begin() + top_row + 3), (Bytes{30, 20, 10}));
    // The rest of the face is black, so a stray byte anywhere in the pixel data would lower this
    // count of zeros.
    EXPECT_EQ(std::count(bmp.begin() + 54, bmp.end(), 0), std::ptrdiff_t(c.bytes - 54 - 3));
  }
}

TEST(FaceEncodingTest, BmpRowsArePaddedToFourBytes) {
  const Bytes face = distinct_face(5);
  const Bytes bmp = encode_face(FaceSpec{5, 0, 0, false}, face);
  ASSERT_EQ(bmp.size(), 54u + 16 * 5);  // 15 bytes of pixels and one of padding per row
  for (std::uint32_t y = 0; y < 5; ++y) {
    EXPECT_EQ(bmp[54 + y * 16 + 15], 0);
    // Column 4 ends right before the padding byte, so a wrong row length would show here.
    EXPECT_EQ(bmp_pixel(bmp, 5, 4, y), face_pixel(4, y));
  }
}

TEST(FaceEncodingTest, JpegFaceDecodesToTheFlatColour) {
  for (const std::uint32_t n : {72u, 96u, 120u}) {
    Bytes face;
    // A flat colour survives lossy compression almost unchanged and looks the same in any
    // orientation, so the flip of 2 does not affect the comparison.
    for (std::uint32_t i = 0; i < n * n; ++i) face.insert(face.end(), {200, 40, 90});
    const Bytes jpeg = encode_face(FaceSpec{n, 0, 2, true}, face);
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);

    tjhandle tj = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    ASSERT_EQ(tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace), 0);
    EXPECT_EQ(width, int(n));
    EXPECT_EQ(height, int(n));
    Bytes decoded(std::size_t{n} * n * 3);
    ASSERT_EQ(tjDecompress2(tj, jpeg.data(), jpeg.size(), decoded.data(), width, 0, height, TJPF_RGB, 0), 0);
    tjDestroy(tj);
    for (std::size_t i = 0; i < decoded.size(); i += 3) {
      // The bytes are promoted to int, so the difference may be negative before abs. A deviation
      // of 3 passes and 4 fails.
      ASSERT_LE(std::abs(decoded[i] - 200), 3) << i;
      ASSERT_LE(std::abs(decoded[i + 1] - 40), 3) << i;
      ASSERT_LE(std::abs(decoded[i + 2] - 90), 3) << i;
    }
  }
}

TEST(FaceEncodingTest, AFaceOfTheWrongSizeGivesNoBytes) {
  EXPECT_TRUE(encode_face(FaceSpec{72, 0, 2, true}, Bytes(72 * 72 * 3 - 1)).empty());
  EXPECT_TRUE(encode_face(FaceSpec{80, 1, 1, false}, Bytes(72 * 72 * 3)).empty());
  // No bytes is the exact length for size 0, yet the result must be empty and not a bare header.
  EXPECT_TRUE(encode_face(FaceSpec{0, 0, 0, false}, Bytes{}).empty());
}

}  // namespace
}  // namespace streamdeck
