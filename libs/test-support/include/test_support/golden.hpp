#pragma once
// Golden pictures for drawing tests: a premultiplied RGBA picture is compared
// with a PNG under the module's tests/data within a per-channel tolerance,
// allowing a small share of pixels beyond it (anti-aliasing differs slightly
// between rasterizer versions).
//
// On a mismatch the actual picture and a difference picture (red where a
// pixel is beyond the tolerance) are written to the test output folder
// (ZZ_TEST_OUTPUT, else the temporary folder). With ZZ_UPDATE_GOLDENS=1 the
// golden is rewritten instead; a person looks at every golden made that way.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

namespace test_support {

struct Tolerance {
  int levels = 4;          // per channel
  double share = 0.005;    // of all pixels, allowed beyond `levels`
};

::testing::AssertionResult matches_golden(const std::string& name, std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint8_t> premultiplied, Tolerance tolerance = {});

}  // namespace test_support
