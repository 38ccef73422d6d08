// The fade's sixteen-byte path against its one-byte reference.
#include "caption_render/fade.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace caption_render {
namespace {

// Every (painted, before) pair of bytes, 65536 of them, with a tail that is
// not a whole block; some blocks left as they were, as most of a band is.
TEST(Fade, EveryPairOfBytesAsTheReferenceGivesIt) {
  std::vector<std::uint8_t> painted, before;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) {
      painted.push_back(static_cast<std::uint8_t>(a));
      before.push_back(static_cast<std::uint8_t>(b));
    }
  for (int i = 0; i < 7; ++i) {
    painted.push_back(static_cast<std::uint8_t>(200 + i));
    before.push_back(static_cast<std::uint8_t>(i));
  }
  for (std::size_t i = 32; i < 64; ++i) painted[i] = before[i];
  // Half way, the fade's own steps, 0 and 1 and their neighbours, and beyond [0, 1].
  for (const float alpha : {0.5f, 0.25f, 0.999f, 0.0001f, 0.0f, 1.0f, 0.99999f, 0.99999994f, 0.3333f, 1.5f, -0.25f}) {
    std::vector<std::uint8_t> fast = painted, reference = painted;
    fade(fast, before, alpha);
    detail::fade_bytes(reference, before, alpha);
    ASSERT_EQ(fast, reference) << "alpha " << alpha;
  }
}

}  // namespace
}  // namespace caption_render
