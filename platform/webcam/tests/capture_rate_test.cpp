/*
 * Checks `capture_rate` against a table of offered ranges, with `what` naming the case that
 * failed.
 */
#include <gtest/gtest.h>

#include "webcam/backend.hpp"

namespace webcam {
namespace {

TEST(CaptureRate, PicksThirtyElseTheSlowestFasterRate) {
  struct Case {
    const char* what;
    std::vector<RateRange> ranges;
    std::optional<double> rate;
  };
  // In the fourth case 15 is too slow, and 60 beats 90 although its range is listed later.
  const Case cases[] = {
      {"a range holding 30", {{1, 60}}, 30},
      {"exactly 30", {{30, 30}}, 30},
      {"only 60", {{60, 60}}, 60},
      {"the smallest rate above 30", {{90, 120}, {60, 60}, {15, 15}}, 60},
      {"only slower rates", {{15, 15}, {5, 25}}, std::nullopt},
      {"no ranges", {}, std::nullopt},
      {"30 in a later range wins over a faster one", {{60, 60}, {5, 30}}, 30},
  };
  for (const auto& c : cases) EXPECT_EQ(capture_rate(c.ranges, kTargetFps), c.rate) << c.what;
}

}  // namespace
}  // namespace webcam
