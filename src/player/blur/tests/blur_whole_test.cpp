/*
 * Runs the whole-frame blur on frames of seeded random bytes and compares the result with the
 * direct computation of the same disc, plane by plane. The amount and the frame height give a
 * radius, which the expected values state as a whole part and a fraction in 256ths. The last tests
 * hold the portable and AVX2 builds to identical bytes and check which processor features select a
 * build.
 */
#include "player/blur/blur.hpp"

#include <gtest/gtest.h>

#include "lens_reference.hpp"

namespace player::blur {
namespace {

using testing_support::random_bytes;
using testing_support::reference_lens;
using vcam_core::DecodedFrame;
using vcam_core::PixelFormat;

// The byte count is given apart from the size so that a test can make a frame longer or shorter
// than its format needs. Equal seeds give equal bytes.
DecodedFrame frame_of(PixelFormat format, std::uint32_t width, std::uint32_t height, std::size_t bytes,
                      std::uint32_t seed) {
  return {.data = random_bytes(bytes, seed), .pts = 7, .width = width, .height = height, .format = format};
}

// Takes the frame by value because the blur works in place; the caller's frame stays as the
// original to compare with.
DecodedFrame blurred(DecodedFrame frame, std::int32_t amount) {
  LensScratch scratch;
  blur_whole(frame, amount, scratch);
  return frame;
}

std::vector<std::uint8_t> join(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(BlurWhole, AmountsAtAndBeyondTheRange) {
  const auto frame = frame_of(PixelFormat::Bgra, 32, 1920, 32 * 1920 * 4, 1);
  EXPECT_EQ(blurred(frame, 0).data, frame.data);
  EXPECT_EQ(blurred(frame, -5).data, frame.data);
  // Without the clamp to 128, 200 would give radius 200 x 1920 / 46080 = 8.33 instead of 5.33. The
  // inequality below keeps a blur that does nothing from passing.
  const auto at_200 = blurred(frame, 200);
  EXPECT_NE(at_200.data, frame.data);
  EXPECT_EQ(at_200.data, blurred(frame, 128).data);
}

// Radius 128 x 1920 / 46080 = 5.333: inner 5, frac 85, alpha blurred like the rest.
TEST(BlurWhole, BgraFrameOf1920RowsAt128) {
  const auto frame = frame_of(PixelFormat::Bgra, 24, 1920, 24 * 1920 * 4, 2);
  const auto out = blurred(frame, 128);
  EXPECT_EQ(out.data, reference_lens(frame.data, 24, 4, 5, 85));
  EXPECT_EQ(out.pts, 7u) << "only the bytes change";
}

TEST(BlurWhole, Nv12Planes) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    std::uint32_t luma_frac, chroma_frac;  // 0: the plane stays as it is
  };
  // Radius 128 x 8 / 46080 = 0.0222 on luma (frac 6), half that on chroma
  // (frac 3); a chroma plane 3 pairs wide is too narrow to blur.
  const Case cases[] = {{"6 x 8", 6, 8, 6, 0}, {"8 x 8", 8, 8, 6, 3}};
  for (const auto& c : cases) {
    // Chroma has half the rows, each of width / 2 two-byte pairs: 6 x 8 gives 48 luma bytes and 3
    // x 2 x 4 = 24 chroma bytes.
    const std::size_t luma = std::size_t{c.width} * c.height, chroma = std::size_t{c.width / 2} * 2 * (c.height / 2);
    const auto frame = frame_of(PixelFormat::Nv12, c.width, c.height, luma + chroma, 3);
    const std::vector<std::uint8_t> y(frame.data.begin(), frame.data.begin() + long(luma)),
        uv(frame.data.begin() + long(luma), frame.data.end());
    const auto want_uv = c.chroma_frac ? reference_lens(uv, c.width / 2, 2, 0, c.chroma_frac) : uv;
    EXPECT_EQ(blurred(frame, 128).data, join(reference_lens(y, c.width, 1, 0, c.luma_frac), want_uv)) << c.name;
  }
}

// The row count comes from the byte count: the two rows past the height are
// blurred too, and the partial row after them is kept.
TEST(BlurWhole, BgraBytesBeyondTheHeight) {
  const std::size_t whole = 8 * 4 * 10;
  const auto frame = frame_of(PixelFormat::Bgra, 8, 8, whole + 5, 4);
  const std::vector<std::uint8_t> rows(frame.data.begin(), frame.data.begin() + whole),
      tail(frame.data.begin() + whole, frame.data.end());
  // The radius still comes from the height of 8 (frac 6), not from the ten rows that the 325 bytes
  // hold; those ten rows are what gets blurred.
  EXPECT_EQ(blurred(frame, 128).data, join(reference_lens(rows, 8, 4, 0, 6), tail));
}

TEST(BlurWhole, AShortNv12FrameIsLeftAlone) {
  // One byte less than the 256 of the luma plane alone, so not even luma may be touched.
  const auto frame = frame_of(PixelFormat::Nv12, 16, 16, 16 * 16 - 1, 5);
  EXPECT_EQ(blurred(frame, 128).data, frame.data);
}

TEST(BlurWhole, BothBuildsGiveTheSameFrame) {
  // Naming the AVX2 build below bypasses the processor check, so the test has to make it itself.
  if (lens_build(base::cpu_features()) != LensBuild::Avx2) GTEST_SKIP() << "this processor lacks AVX2";
  for (auto format : {PixelFormat::Nv12, PixelFormat::Bgra}) {
    const std::size_t bytes = format == PixelFormat::Nv12 ? 1080 * 1920 * 3 / 2 : 1080 * 1920 * 4;
    auto portable = frame_of(format, 1080, 1920, bytes, 6), avx2 = portable;
    // Shared by both runs, so what the portable build leaves in it must not alter the AVX2 result.
    LensScratch scratch;
    blur_whole(portable, 128, LensBuild::Portable, scratch);
    blur_whole(avx2, 128, LensBuild::Avx2, scratch);
    EXPECT_EQ(portable.data, avx2.data);
  }
}

TEST(BlurWhole, TheBuildFollowsAvx2Alone) {
  constexpr std::uint32_t kFma = 1u << 12, kOsxsave = 1u << 27, kAvx2 = 1u << 5;
  using base::CpuFeatures;
  EXPECT_EQ(lens_build(CpuFeatures::from_bits({kOsxsave, kAvx2, 0b111})), LensBuild::Avx2) << "FMA is not needed";
  // Differs from an accepted set in bit 2 of the last word: a processor with AVX2 is still refused
  // when that state bit is clear.
  EXPECT_EQ(lens_build(CpuFeatures::from_bits({kFma | kOsxsave, kAvx2, 0b011})), LensBuild::Portable)
      << "AVX state not saved by the operating system";
  EXPECT_EQ(lens_build(CpuFeatures::from_bits({kFma | kOsxsave, 0, 0b111})), LensBuild::Portable);
}

}  // namespace
}  // namespace player::blur
