/*
 * Checks refuse_size at the cap, just over it on each side, far over it, and with a zero side.
 */
#include "picture_decode/side_cap.hpp"

#include <gtest/gtest.h>

namespace {

TEST(SideCap, SaysWhyASizeIsRefused) {
  struct Case {
    std::uint32_t width, height;
    std::optional<std::string> refusal;
  };
  // The two caps differ, so mixing up width and height would show.
  const picture_decode::SideCap cap{4096, 2048};
  // 4097 x 1 and 1 x 2049 each break one cap only.
  for (const Case& c : {Case{4096, 2048, std::nullopt}, Case{1, 1, std::nullopt},
                        Case{4097, 1, "texture 4097 x 1 is larger than 4096 x 2048"},
                        Case{1, 2049, "texture 1 x 2049 is larger than 4096 x 2048"},
                        Case{30000, 30000, "texture 30000 x 30000 is larger than 4096 x 2048"},
                        Case{0, 10, "texture has no pixels"}, Case{10, 0, "texture has no pixels"}})
    EXPECT_EQ(picture_decode::refuse_size("texture", c.width, c.height, cap), c.refusal)
        << c.width << " x " << c.height;
}

}  // namespace
