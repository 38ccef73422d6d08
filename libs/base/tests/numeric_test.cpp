/*
 * Pins how saturate_cast converts out-of-range values: they land on the nearest end of the target
 * type, while fractions are cut toward zero.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/numeric.hpp"

namespace base {
namespace {

TEST(SaturateCast, FloatsClampTruncateAndMapNanToZero) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(saturate_cast<std::uint8_t>(300.0), 255);
  EXPECT_EQ(saturate_cast<std::uint8_t>(-1.0), 0);
  EXPECT_EQ(saturate_cast<std::uint8_t>(254.9), 254);
  EXPECT_EQ(saturate_cast<std::int32_t>(std::nan("")), 0);
  EXPECT_EQ(saturate_cast<std::int32_t>(-2.7), -2);
  EXPECT_EQ(saturate_cast<std::int64_t>(inf), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturate_cast<std::int64_t>(-inf), std::numeric_limits<std::int64_t>::min());
  // 1e30 is far above 2^64 - 1 (about 1.8e19), and the source here is a float, not a double.
  EXPECT_EQ(saturate_cast<std::uint64_t>(1e30f), std::numeric_limits<std::uint64_t>::max());
  // The int64_t maximum is about 9.22e18, so 9.3e18 lies only just outside.
  EXPECT_EQ(saturate_cast<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
}

TEST(SaturateCast, IntegersClampIntoRange) {
  EXPECT_EQ(saturate_cast<std::uint8_t>(300), 255);
  EXPECT_EQ(saturate_cast<std::uint8_t>(-5), 0);
  EXPECT_EQ(saturate_cast<std::int8_t>(std::uint64_t{200}), 127);
  // A plain static_cast would wrap -1 to 4294967295.
  EXPECT_EQ(saturate_cast<std::uint32_t>(std::int64_t{-1}), 0u);
}

}  // namespace
}  // namespace base
