// Frame-gap statistics: one line per 10 s of arrivals while switched on by
// exactly "1", nothing otherwise.
#include "scene_src/gap_stats.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scene_src {
namespace {

using namespace std::chrono_literals;

TEST(GapStats, OnlyExactlyOneSwitchesThemOn) {
  EXPECT_TRUE(stats_switch("1"));
  for (const char* value : {"true", "01", "1 ", " 1", "", "yes"}) EXPECT_FALSE(stats_switch(value)) << value;
  EXPECT_FALSE(stats_switch(nullptr));
}

TEST(GapStats, FramesEvery33MsGiveOneLineATenSecondWindow) {
  std::vector<std::string> lines;
  GapStats stats("editor", true, [&](std::string_view line) { lines.emplace_back(line); });
  const Instant t0 = Instant{} + 100s;
  int frames = 0;
  for (auto t = 0ms; t < 15s; t += 33ms, ++frames) stats.frame(t0 + t);
  ASSERT_EQ(lines.size(), 1u);
  // The first window's gaps: n about 300, all 33 ms.
  EXPECT_EQ(lines[0], "scene stats editor: p50 33.0 ms p99 33.0 ms n 304");
  // The second window starts empty: another 10 s gives n about 300 again, not 600.
  for (std::chrono::milliseconds t = 15s; t < 21s; t += 33ms) stats.frame(t0 + t);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("p50 33.0 ms"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(" n 30"), std::string::npos) << lines[1];
}

TEST(GapStats, PercentilesComeFromTheSortedGaps) {
  std::vector<std::string> lines;
  GapStats stats("compose", true, [&](std::string_view line) { lines.emplace_back(line); });
  // 50 gaps of 10 ms, 49 of 20.5 ms, then one of 10 s that closes the
  // window: n 100, p50 at index 49.5 rounded away from zero (50), p99 at
  // index 98.01 (98).
  Instant t = Instant{} + 1s;
  stats.frame(t);
  for (int i = 0; i < 50; ++i) stats.frame(t += 10ms);
  for (int i = 0; i < 49; ++i) stats.frame(t += 20500us);
  stats.frame(t += 10s);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "scene stats compose: p50 20.5 ms p99 20.5 ms n 100");
}

TEST(GapStats, OffTheyNeverWrite) {
  std::vector<std::string> lines;
  GapStats stats("compose", stats_switch("true"), [&](std::string_view line) { lines.emplace_back(line); });
  for (auto t = 0ms; t < 30s; t += 33ms) stats.frame(Instant{} + t);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace scene_src
