// The golden comparison itself: its tolerance, its share cap, and what it
// leaves behind on a mismatch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support/golden.hpp"
#include "test_support/scoped_env.hpp"
#include "test_support/temp_dir.hpp"

namespace {

using test_support::ScopedEnv;

TEST(GoldenHelper, ToleranceShareCapFailureFilesAndRewrite) {
  test_support::TempDir dir;
  ScopedEnv data("ZZ_TEST_DATA", (dir / "data").string());
  ScopedEnv output("ZZ_TEST_OUTPUT", (dir / "out").string());
  constexpr std::uint32_t kW = 20, kH = 10;  // 200 pixels: the cap is one pixel
  std::vector<std::uint8_t> picture(kW * kH * 4, 255);
  {
    ScopedEnv update("ZZ_UPDATE_GOLDENS", "1");
    ASSERT_TRUE(test_support::matches_golden("sample", kW, kH, picture));
  }
  ASSERT_TRUE(std::filesystem::exists(dir / "data" / "sample.png"));
  EXPECT_TRUE(test_support::matches_golden("sample", kW, kH, picture));

  auto changed = picture;
  changed[0] = 251;  // 4 levels: within the tolerance
  changed[4] = 251;
  EXPECT_TRUE(test_support::matches_golden("sample", kW, kH, changed));
  changed[0] = 250;  // one pixel beyond: within the share
  EXPECT_TRUE(test_support::matches_golden("sample", kW, kH, changed));
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "sample.diff.png"));
  changed[4] = 250;  // two beyond: too many
  EXPECT_FALSE(test_support::matches_golden("sample", kW, kH, changed));
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "sample.actual.png"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out" / "sample.diff.png"));

  EXPECT_FALSE(test_support::matches_golden("sample", kW, kH - 1, std::span(picture).first(kW * (kH - 1) * 4)));
  EXPECT_FALSE(test_support::matches_golden("missing", kW, kH, picture));
}

}  // namespace
