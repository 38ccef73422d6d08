// The AVX2 YUYV row gives the portable row's bytes: for every luma and
// chroma value, and for every row length's tail.
#include <gtest/gtest.h>

#include <vector>

#include "base/cpu_features.hpp"
#include "yuyv_rows.hpp"

namespace webcam {
namespace {

TEST(YuyvRows, TheAvx2RowGivesThePortableBytes) {
  if (!base::cpu_features().avx2) GTEST_SKIP() << "no AVX2 on this processor";
  // Every (Y, U) pair beside every fifth V, in rows of 256 pairs.
  std::vector<std::uint8_t> src(256 * 4), portable(256 * 2 * 4), avx2(portable.size());
  for (int v = 0; v < 256; v += 5)
    for (int u = 0; u < 256; ++u) {
      for (int i = 0; i < 256; ++i) {
        src[i * 4] = static_cast<std::uint8_t>(i), src[i * 4 + 1] = static_cast<std::uint8_t>(u);
        src[i * 4 + 2] = static_cast<std::uint8_t>(255 - i), src[i * 4 + 3] = static_cast<std::uint8_t>(v);
      }
      yuyv_rows::row_scalar(src.data(), portable.data(), 512);
      yuyv_rows::row_avx2(src.data(), avx2.data(), 512);
      ASSERT_EQ(avx2, portable) << "u " << u << " v " << v;
    }
}

TEST(YuyvRows, EveryTailLengthIsConvertedAndNothingPastTheRowIsWritten) {
  if (!base::cpu_features().avx2) GTEST_SKIP() << "no AVX2 on this processor";
  for (std::uint32_t width = 2; width <= 40; width += 2) {
    std::vector<std::uint8_t> src(width * 2);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint8_t>(i * 37 + width);
    std::vector<std::uint8_t> portable(width * 4 + 8, 0xEE), avx2(portable.size(), 0xEE);
    yuyv_rows::row_scalar(src.data(), portable.data(), width);
    yuyv_rows::row_avx2(src.data(), avx2.data(), width);
    EXPECT_EQ(avx2, portable) << width;
  }
}

}  // namespace
}  // namespace webcam
