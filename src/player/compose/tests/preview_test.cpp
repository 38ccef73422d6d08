/*
 * Checks the reduction of a 1080x1920 BGRA frame to the RGBA preview, which keeps the top-left
 * pixel of each 4x4 block and does no averaging. The first two tests drive the packed and the
 * strided form of downsample_rgba with made-up frames. The last one compares the stored standby
 * preview with the card it is drawn from.
 */
#include "player/compose/preview.hpp"

#include <gtest/gtest.h>

#include "player/frame/card.hpp"
#include "player/frame/output.hpp"
#include "player/frame/testing/test_frames.hpp"

namespace {

using namespace player::frame::testing;
namespace compose = player::compose;

TEST(Preview, EveryFourthPixelAsRgba) {
  auto frame = solid(1080, 1920, {255, 0, 0});
  std::uint8_t* p = frame.data.data() + (std::size_t{8} * 1080 + 12) * 4;  // row 8, column 12
  p[0] = 1, p[1] = 2, p[2] = 3;
  // Starts at the wrong size with stale bytes, so the call has to resize the vector and overwrite
  // what it held.
  std::vector<std::uint8_t> out(3, 9);
  compose::downsample_rgba(frame.data, out);
  ASSERT_EQ(out.size(), compose::kPreviewBytes);
  EXPECT_EQ(pixel(out, 270, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  // Column 12, row 8 lands at 12 / 4 = 3, 8 / 4 = 2, and its B, G, R bytes 1, 2, 3 come out as 3,
  // 2, 1 with alpha 255.
  EXPECT_EQ(pixel(out, 270, 3, 2), (std::array<std::uint8_t, 4>{3, 2, 1, 255}));
}

// Every preview pixel of a frame whose every byte differs from its
// neighbours', the vector form's groups of eight and the row's last pixels
// alike, from frames packed and with padded rows.
TEST(Preview, EveryPixelIsItsFramePixelWithRedAndBlueSwapped) {
  for (const std::size_t stride : {player::frame::kRowBytes, player::frame::kRowBytes + 64}) {
    std::vector<std::uint8_t> frame(stride * 1920);
    // i * 7 alone repeats every 256 bytes, which would make preview rows r and r + 2 identical;
    // the i / 4093 term keeps them apart, so reading the wrong row shows.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i * 7 + i / 4093);
    std::vector<std::uint8_t> out;
    compose::downsample_rgba(frame.data(), stride, out);
    ASSERT_EQ(out.size(), compose::kPreviewBytes);
    // Mismatches are counted so that a broken conversion reports one failure per stride, not one
    // per pixel.
    int wrong = 0;
    for (std::uint32_t r = 0; r < compose::kPreviewHeight; ++r)
      for (std::uint32_t c = 0; c < compose::kPreviewWidth; ++c) {
        const std::uint8_t* p = frame.data() + std::size_t{4 * r} * stride + std::size_t{4 * c} * 4;
        const std::uint8_t* o = out.data() + (std::size_t{r} * compose::kPreviewWidth + c) * 4;
        if (o[0] != p[2] || o[1] != p[1] || o[2] != p[0] || o[3] != 255) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << "stride " << stride;
  }
}

TEST(Preview, StandbyPreviewIsTheCardMadeSmall) {
  const auto& preview = compose::standby_preview();
  ASSERT_EQ(preview.size(), compose::kPreviewBytes);
  const auto& card = player::frame::standby_card();
  // Card pixel (400, 800) is the source of preview pixel (100, 200).
  const auto c = pixel(card.data, 1080, 400, 800);
  EXPECT_EQ(pixel(preview, 270, 100, 200), (std::array<std::uint8_t, 4>{c[2], c[1], c[0], 255}));
  // Both calls must return the same object, not a preview made anew.
  EXPECT_EQ(&preview, &compose::standby_preview());
}

}  // namespace
