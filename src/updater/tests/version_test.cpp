/*
 * Checks that version texts are read strictly and that the parsed versions are ordered by number.
 */
#include "updater/version.hpp"

#include <gtest/gtest.h>

namespace updater {
namespace {

TEST(VersionTest, ReadsExactlyThreeNumbers) {
  EXPECT_EQ(parse_version("1.4.2"), (Version{1, 4, 2}));
  EXPECT_EQ(parse_version("0.10.0"), (Version{0, 10, 0}));
  // Signs, spaces and missing or extra parts are refused, not skipped over. The last text is too
  // big even for 64 bits and must fail instead of wrapping round.
  for (const char* bad : {"", "1.4", "1.4.2.0", "1.4.x", "v1.4.2", "1..2", "1.4.2 ", " 1.4.2", "+1.4.2", "1.-4.2",
                          "1.4.", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(parse_version(bad)) << bad;
  }
}

// Compared number by number, not as text.
TEST(VersionTest, OnlyAGreaterVersionIsNewer) {
  struct Case {
    const char* offered;
    const char* running;
    bool newer;
  } cases[] = {
      {"0.1.1", "0.1.0", true},  {"0.10.0", "0.9.9", true}, {"1.0.0", "0.99.99", true}, {"0.1.0", "0.1.0", false},
      {"0.9.9", "0.10.0", false}, {"0.1.0", "0.2.0", false}, {"2.0.0", "10.0.0", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(*parse_version(c.offered) > *parse_version(c.running), c.newer) << c.offered << " vs " << c.running;
}

}  // namespace
}  // namespace updater
