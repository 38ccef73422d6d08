/*
 * Checks the BGRA to NV12 conversion, its row functions and the queue's size arithmetic. Literal
 * values pin down solid colours, one mixed block, the output length and the error texts. The
 * Nv12Fills tests then run over four kinds of frame built by filled_bgra: vector rows are compared
 * with the scalar rows, and whole frames, packed or strided, with the plain loops of
 * per_pixel_nv12. Every comparison is exact, so a rounding difference of one fails.
 */
#include "vcam_core/nv12.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "base/cpu_features.hpp"
#include "nv12_rows.hpp"

namespace {

// The size is computed in std::size_t, so large dimensions do not wrap in 32 bits.
std::vector<std::uint8_t> solid_bgra(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 3> bgr) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = bgr[0];
    px[i + 1] = bgr[1];
    px[i + 2] = bgr[2];
    px[i + 3] = 255;
  }
  return px;
}

// bgr is in memory order, blue first, so red is {0, 0, 255}.
struct ColourCase {
  const char* name;
  std::array<std::uint8_t, 3> bgr;
  std::uint8_t y, cb, cr;
};

class Bt601Colours : public testing::TestWithParam<ColourCase> {};

TEST_P(Bt601Colours, TwoByTwoGivesTheFixedPointValues) {
  const auto& c = GetParam();
  // Starts one byte too long and filled with 99, so the comparison also shows that the output is
  // cut to 2 * 2 * 3 / 2 = 6 bytes and fully overwritten.
  std::vector<std::uint8_t> out(7, 99);
  ASSERT_TRUE(vcam_core::bgra_to_nv12(solid_bgra(2, 2, c.bgr), 2, 2, out));
  EXPECT_EQ(out, (std::vector<std::uint8_t>{c.y, c.y, c.y, c.y, c.cb, c.cr}));
}

// Red, for example: luma is ((66 * 255 + 128) >> 8) + 16 = 82, Cb is ((-38 * 255 + 128) >> 8) +
// 128 = 90 and Cr is ((112 * 255 + 128) >> 8) + 128 = 240. The shift rounds negative sums down,
// which is why Cb is 90 and not 91.
INSTANTIATE_TEST_SUITE_P(Nv12, Bt601Colours,
                         testing::Values(ColourCase{"white", {255, 255, 255}, 235, 128, 128},
                                         ColourCase{"black", {0, 0, 0}, 16, 128, 128},
                                         ColourCase{"red", {0, 0, 255}, 82, 90, 240},
                                         ColourCase{"blue", {255, 0, 0}, 41, 240, 110}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Nv12, ChromaAveragesEachBlockAndIgnoresAlpha) {
  // Left block: two white and two black pixels average to 127 grey; right block red.
  std::vector<std::uint8_t> px = {
      255, 255, 255, 0,   0, 0, 0, 7,   0, 0, 255, 255, 0, 0, 255, 255,
      0,   0,   0,   255, 255, 255, 255, 1, 0, 0, 255, 255, 0, 0, 255, 255,
  };
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(vcam_core::bgra_to_nv12(px, 4, 2, out));
  // 4 * 2 luma bytes come first, then one row of two Cb, Cr pairs, so chroma starts at out[8].
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out[0], 235);
  EXPECT_EQ(out[1], 16);
  // The average is (255 + 0 + 0 + 255) >> 2 = 127 in each channel. The Cb weights -38, -74 and 112
  // add up to zero, so any grey gives 128.
  EXPECT_EQ(out[8], 128);  // Cb of grey 127
  EXPECT_EQ(out[9], 128);
  EXPECT_EQ(out[10], 90);
  EXPECT_EQ(out[11], 240);
}

TEST(Nv12, FullFrameResizesTheOutputWhateverItsLength) {
  // Empty, too short and too long: each must end at 1080 * 1920 * 3 / 2 bytes.
  for (std::size_t before : {std::size_t{0}, std::size_t{10}, std::size_t{9'000'000}}) {
    std::vector<std::uint8_t> out(before, 1);
    ASSERT_TRUE(vcam_core::bgra_to_nv12(std::vector<std::uint8_t>(8'294'400, 0), 1080, 1920, out));
    EXPECT_EQ(out.size(), 3'110'400u);
  }
}

TEST(Nv12, RejectsBadDimensionsAndShortInput) {
  std::vector<std::uint8_t> out;
  struct Case {
    std::uint32_t w, h;
    std::size_t bytes;
    const char* error;
  };
  // The first two cases pass no bytes at all and still expect the dimension message, so dimensions
  // are judged before length. 2x3 gets 100 bytes where 24 would do, which leaves the odd height as
  // the only reason to refuse. 2x2 needs 16 bytes and gets one fewer.
  for (const Case& c : {Case{1081, 1920, 0, "NV12 needs even, non-zero dimensions, got 1081x1920"},
                        Case{0, 2, 0, "NV12 needs even, non-zero dimensions, got 0x2"},
                        Case{2, 3, 100, "NV12 needs even, non-zero dimensions, got 2x3"},
                        Case{2, 2, 15, "short BGRA frame: 15 < 16"}}) {
    auto r = vcam_core::bgra_to_nv12(std::vector<std::uint8_t>(c.bytes), c.w, c.h, out);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
}

// Frames that reach the ends of every sum: all 0 and all 255 (alpha too),
// solid 2 x 2 blocks cycling through the corners of the colour cube, and noise
// in every byte including alpha.
enum class Fill { zeros, full, primaries, noise };

// The noise state starts from a constant, so a failing frame comes out the same on every run.
std::vector<std::uint8_t> filled_bgra(Fill fill, std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> px(std::size_t{w} * h * 4, fill == Fill::full ? 255 : 0);
  std::uint32_t state = 2024;
  for (std::size_t i = 0; i < px.size(); ++i) {
    const std::size_t pixel = i / 4, x = pixel % w, y = pixel / w;
    // Each step of one block to the right adds 1 to the corner and each block row adds 3, so
    // vertical neighbours differ too. Bits 0, 1 and 2 of the corner switch blue, green and red:
    // the block at x = 2, y = 0 is corner 1, pure blue, and the one at x = 0, y = 2 is corner 3,
    // blue with green.
    const std::size_t corner = (x / 2 + 3 * (y / 2)) % 8, channel = i % 4;
    if (fill == Fill::primaries) px[i] = channel == 3 ? 77 : ((corner >> channel) & 1) * 255;
    if (fill == Fill::noise) {
      state = state * 1664525u + 1013904223u;
      // Takes the top byte because the low bits of such a generator repeat after short periods.
      px[i] = static_cast<std::uint8_t>(state >> 24);
    }
  }
  return px;
}

// The conversion written out one pixel and one block at a time.
std::vector<std::uint8_t> per_pixel_nv12(const std::vector<std::uint8_t>& px, std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> out(std::size_t{w} * h * 3 / 2);
  auto at = [&](std::uint32_t x, std::uint32_t y, int channel) {
    // Widened to int so that the weighted sums below can go negative.
    return int{px[(std::size_t{y} * w + x) * 4 + channel]};
  };
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      out[std::size_t{y} * w + x] =
          static_cast<std::uint8_t>(((66 * at(x, y, 2) + 129 * at(x, y, 1) + 25 * at(x, y, 0) + 128) >> 8) + 16);
  // Reads x + 1 and y + 1 without a bounds check, so width and height must be even.
  for (std::uint32_t y = 0; y < h; y += 2)
    for (std::uint32_t x = 0; x < w; x += 2) {
      int avg[3];
      for (int c = 0; c < 3; ++c) avg[c] = (at(x, y, c) + at(x + 1, y, c) + at(x, y + 1, c) + at(x + 1, y + 1, c)) >> 2;
      const auto [b, g, r] = avg;
      // A chroma row serves two pixel rows and holds w bytes, one pair for every two pixels, so
      // the even x is also the byte offset of its pair.
      std::uint8_t* cbcr = out.data() + std::size_t{w} * h + std::size_t{y / 2} * w + x;
      cbcr[0] = static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      cbcr[1] = static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  return out;
}

class Nv12Fills : public testing::TestWithParam<Fill> {};

// Widths below, at and either side of the 32-pixel AVX2 step and the
// 64-pixel AVX-512 step, and the portrait output's 1080, which leaves a
// 24-pixel tail to the first and a 56-pixel one to the second.
constexpr std::uint32_t kRowWidths[] = {2, 30, 32, 34, 62, 64, 66, 96, 126, 128, 130, 1080};

// The vector forms of the rows, each where the processor has it.
struct VectorRows {
  const char* name;
  // When false, the pointers below must not be called: the processor may lack their instructions.
  bool here;
  decltype(&vcam_core::nv12_rows::luma_scalar) luma;
  decltype(&vcam_core::nv12_rows::chroma_scalar) chroma;
};

TEST_P(Nv12Fills, VectorRowsGiveThePortableRowsBytes) {
  namespace rows = vcam_core::nv12_rows;
  const base::CpuFeatures& cpu = base::cpu_features();
  // The dot-product form has its own luma row only; its chroma entry is the plain AVX-512 one
  // again.
  const VectorRows forms[] = {
      {"AVX2", cpu.avx2, rows::luma_avx2, rows::chroma_avx2},
      {"AVX-512", cpu.avx512_vbmi, rows::luma_avx512, rows::chroma_avx512},
      {"AVX-512 dot products", rows::has_avx512_vnni(), rows::luma_avx512_vnni, rows::chroma_avx512},
  };
  for (const VectorRows& form : forms) {
    if (!form.here) {
      std::printf("no %s on this processor: its rows are not checked\n", form.name);
      // An absent form is skipped and not failed, so a pass covers only the forms this processor
      // has.
      continue;
    }
    for (std::uint32_t w : kRowWidths) {
      SCOPED_TRACE(testing::Message() << form.name << ", width " << w);
      // Separate buffers of the exact size, so that any read or write past the
      // row's end trips the address sanitizer.
      const auto frame = filled_bgra(GetParam(), w, 2);
      const std::vector<std::uint8_t> top(frame.begin(), frame.begin() + 4 * w);
      const std::vector<std::uint8_t> bottom(frame.begin() + 4 * w, frame.end());
      // Luma depends on a single row, so both rows are checked separately; chroma below needs the
      // pair.
      for (const auto* row : {&top, &bottom}) {
        std::vector<std::uint8_t> want(w), got(w);
        rows::luma_scalar(row->data(), want.data(), w);
        form.luma(row->data(), got.data(), w);
        EXPECT_EQ(got, want);
      }
      std::vector<std::uint8_t> want(w), got(w);
      rows::chroma_scalar(top.data(), bottom.data(), want.data(), w);
      form.chroma(top.data(), bottom.data(), got.data(), w);
      EXPECT_EQ(got, want);
    }
  }
}

TEST_P(Nv12Fills, FrameMatchesThePerPixelFormulas) {
  // 30 and 34 sit either side of a 32-pixel step, and six rows add block rows beyond the first.
  for (std::uint32_t w : {2u, 30u, 34u, 1080u}) {
    for (std::uint32_t h : {2u, 6u}) {
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      const auto px = filled_bgra(GetParam(), w, h);
      std::vector<std::uint8_t> out;
      ASSERT_TRUE(vcam_core::bgra_to_nv12(px, w, h, out));
      EXPECT_EQ(out, per_pixel_nv12(px, w, h));
    }
  }
}

// Padded rows in and padded planes out (as shared video buffers lay them
// out) give the packed frame's bytes, and the padding is left alone.
TEST_P(Nv12Fills, StridedPlanesHoldThePackedFramesBytes) {
  constexpr std::uint32_t w = 34, h = 6;
  // 160, 44 and 40 bytes: three different strides, none equal to its row length, so mixing them up
  // or assuming packed rows moves the data.
  constexpr std::size_t inStride = w * 4 + 24, lumaStride = w + 10, chromaStride = w + 6;
  constexpr std::uint8_t kPad = 0xA5;
  const auto packed = filled_bgra(GetParam(), w, h);
  std::vector<std::uint8_t> padded(inStride * h, kPad);
  for (std::uint32_t r = 0; r < h; ++r)
    std::copy_n(packed.begin() + r * w * 4, w * 4, padded.begin() + static_cast<std::ptrdiff_t>(r * inStride));
  std::vector<std::uint8_t> luma(lumaStride * h, kPad), chroma(chromaStride * h / 2, kPad);
  vcam_core::bgra_to_nv12_planes({padded.data(), inStride}, w, h, {luma.data(), lumaStride},
                                 {chroma.data(), chromaStride});
  const auto want = per_pixel_nv12(packed, w, h);
  for (std::uint32_t r = 0; r < h; ++r) {
    EXPECT_TRUE(std::equal(want.begin() + r * w, want.begin() + (r + 1) * w, luma.begin() + r * lumaStride)) << r;
    // The byte straight after the row's 34 pixels shows a write that ran over the end.
    EXPECT_EQ(luma[r * lumaStride + w], kPad);
  }
  for (std::uint32_t r = 0; r < h / 2; ++r) {
    // The packed reference has its chroma after w * h = 204 luma bytes, while here it has a plane
    // of its own.
    EXPECT_TRUE(std::equal(want.begin() + w * h + r * w, want.begin() + w * h + (r + 1) * w,
                           chroma.begin() + r * chromaStride)) << r;
    EXPECT_EQ(chroma[r * chromaStride + w], kPad);
  }
}

std::string fill_name(const testing::TestParamInfo<Fill>& info) {
  // Indexed by the enum's value, so the order must follow Fill.
  constexpr const char* kNames[] = {"zeros", "full", "primaries", "noise"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Nv12, Nv12Fills, testing::Values(Fill::zeros, Fill::full, Fill::primaries, Fill::noise),
                         fill_name);

TEST(QueueLayout, SizesOfThePortraitOutput) {
  auto layout = vcam_core::QueueLayout::make(1080, 1920);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->frame_bytes, 3'110'400u);
  EXPECT_EQ(layout->header_bytes, 96u);
  // 32 bytes more than the frame; the total below is 96 + 3 * 3'110'432, the header and three
  // slots.
  EXPECT_EQ(layout->slot_bytes, 3'110'432u);
  EXPECT_EQ(layout->total_bytes, 9'331'392u);
  EXPECT_EQ(vcam_core::QueueLayout::make(1080, 1921).error(),
            "NV12 needs even, non-zero dimensions, got 1080x1921");
}

}  // namespace
