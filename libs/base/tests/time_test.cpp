/*
 * Pins the text iso8601_utc makes from a seconds and nanoseconds pair and from a system_clock time
 * point, including the clamp at the epoch and the leap-year rules.
 */
#include <gtest/gtest.h>

#include "base/time.hpp"

namespace base {
namespace {

TEST(Iso8601, StampsAsProlepticGregorianUtc) {
  struct Case {
    std::int64_t seconds;
    std::uint32_t nanos;
    const char* text;
  };
  // Nanoseconds are cut to milliseconds, not rounded: 123'999'999 gives .123, and the last row
  // stays in year 9999 instead of carrying over.
  const Case cases[] = {
      {0, 0, "1970-01-01T00:00:00.000Z"},
      {-1, 999'000'000, "1970-01-01T00:00:00.000Z"},  // before 1970
      {1'835'438'400, 500'000'000, "2028-02-29T12:00:00.500Z"},  // leap day
      {951'782'400, 0, "2000-02-29T00:00:00.000Z"},  // leap century
      {4'107'542'400, 0, "2100-03-01T00:00:00.000Z"},  // 2100 is not a leap year
      {1'797'368'136, 123'999'999, "2026-12-15T20:55:36.123Z"},
      {253'402'300'799, 999'999'999, "9999-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(iso8601_utc(c.seconds, c.nanos), c.text) << c.seconds;
}

TEST(Iso8601, TimePointsBefore1970StampAsTheEpoch) {
  using namespace std::chrono;
  EXPECT_EQ(iso8601_utc(system_clock::time_point{} - seconds(5)), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(iso8601_utc(system_clock::time_point{} + milliseconds(1'001)), "1970-01-01T00:00:01.001Z");
}

}  // namespace
}  // namespace base
