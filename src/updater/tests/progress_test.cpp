/*
 * Checks the percentage shown during a download: progress_of feeds progress_percent running
 * totals, and the tests pin rounding down, the cap at 100, no value without a usable size, and
 * counts at the 64-bit limit.
 */
#include "updater/progress.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace updater {
namespace {

// The running total over the chunks of one download, as the install reports it.
std::vector<std::optional<int>> progress_of(const std::vector<std::uint64_t>& chunks,
                                            std::optional<std::uint64_t> size) {
  std::vector<std::optional<int>> values;
  std::uint64_t received = 0;
  for (const auto chunk : chunks) values.push_back(progress_percent(received += chunk, size));
  return values;
}

TEST(ProgressTest, PercentOfTheStatedSize) {
  using V = std::vector<std::optional<int>>;
  // The totals are 300, 600, 900 and 1000. Of 700 they give 42.8, 85.7 and then more than 100,
  // hence 42, 85, 100, 100.
  const std::vector<std::uint64_t> chunks = {300, 300, 300, 100};
  struct Case {
    const char* name;
    std::optional<std::uint64_t> size;
    V expected;
  } cases[] = {
      {"known size", 1000, V{30, 60, 90, 100}},
      {"size smaller than received", 700, V{42, 85, 100, 100}},
      {"size 0", 0, V{std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"no size", std::nullopt, V{std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(progress_of(chunks, c.size), c.expected) << c.name;
}

TEST(ProgressTest, HugeCountsDoNotOverflow) {
  // Halving rounds down, so this is just under 50 percent; multiplying by 100 first would wrap.
  EXPECT_EQ(progress_percent(UINT64_MAX / 2, UINT64_MAX), 49);
  EXPECT_EQ(progress_percent(UINT64_MAX, UINT64_MAX), 100);
  EXPECT_EQ(progress_percent(UINT64_MAX, 1), 100);
}

}  // namespace
}  // namespace updater
