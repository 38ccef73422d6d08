#include "vcam_core/nv12.hpp"

#include <gtest/gtest.h>

#include <array>

namespace {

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

struct ColourCase {
  const char* name;
  std::array<std::uint8_t, 3> bgr;
  std::uint8_t y, cb, cr;
};

class Bt601Colours : public testing::TestWithParam<ColourCase> {};

TEST_P(Bt601Colours, TwoByTwoGivesTheFixedPointValues) {
  const auto& c = GetParam();
  std::vector<std::uint8_t> out(7, 99);
  ASSERT_TRUE(vcam_core::bgra_to_nv12(solid_bgra(2, 2, c.bgr), 2, 2, out));
  EXPECT_EQ(out, (std::vector<std::uint8_t>{c.y, c.y, c.y, c.y, c.cb, c.cr}));
}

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
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out[0], 235);
  EXPECT_EQ(out[1], 16);
  EXPECT_EQ(out[8], 128);  // Cb of grey 127
  EXPECT_EQ(out[9], 128);
  EXPECT_EQ(out[10], 90);
  EXPECT_EQ(out[11], 240);
}

TEST(Nv12, FullFrameResizesTheOutputWhateverItsLength) {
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
  for (const Case& c : {Case{1081, 1920, 0, "NV12 needs even, non-zero dimensions, got 1081x1920"},
                        Case{0, 2, 0, "NV12 needs even, non-zero dimensions, got 0x2"},
                        Case{2, 3, 100, "NV12 needs even, non-zero dimensions, got 2x3"},
                        Case{2, 2, 15, "short BGRA frame: 15 < 16"}}) {
    auto r = vcam_core::bgra_to_nv12(std::vector<std::uint8_t>(c.bytes), c.w, c.h, out);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST(QueueLayout, SizesOfThePortraitOutput) {
  auto layout = vcam_core::QueueLayout::make(1080, 1920);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->frame_bytes, 3'110'400u);
  EXPECT_EQ(layout->header_bytes, 96u);
  EXPECT_EQ(layout->slot_bytes, 3'110'432u);
  EXPECT_EQ(layout->total_bytes, 9'331'392u);
  EXPECT_EQ(vcam_core::QueueLayout::make(1080, 1921).error(),
            "NV12 needs even, non-zero dimensions, got 1080x1921");
}

}  // namespace
