#include "player/compose/preview.hpp"

#include <gtest/gtest.h>

#include "player/frame/card.hpp"
#include "player/frame/testing/test_frames.hpp"

namespace {

using namespace player::frame::testing;
namespace compose = player::compose;

TEST(Preview, EveryFourthPixelAsRgba) {
  auto frame = solid(1080, 1920, {255, 0, 0});
  std::uint8_t* p = frame.data.data() + (std::size_t{8} * 1080 + 12) * 4;  // row 8, column 12
  p[0] = 1, p[1] = 2, p[2] = 3;
  std::vector<std::uint8_t> out(3, 9);
  compose::downsample_rgba(frame.data, out);
  ASSERT_EQ(out.size(), compose::kPreviewBytes);
  EXPECT_EQ(pixel(out, 270, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(out, 270, 3, 2), (std::array<std::uint8_t, 4>{3, 2, 1, 255}));
}

TEST(Preview, StandbyPreviewIsTheCardMadeSmall) {
  const auto& preview = compose::standby_preview();
  ASSERT_EQ(preview.size(), compose::kPreviewBytes);
  const auto& card = player::frame::standby_card();
  const auto c = pixel(card.data, 1080, 400, 800);
  EXPECT_EQ(pixel(preview, 270, 100, 200), (std::array<std::uint8_t, 4>{c[2], c[1], c[0], 255}));
  EXPECT_EQ(&preview, &compose::standby_preview());
}

}  // namespace
