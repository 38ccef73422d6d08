/*
 * Checks how the argument list becomes one of the renderer's modes, and how its two numbers are
 * read. The mode tests cover defaults, optional arguments and wrong counts; the number tests go to
 * the limits of a float and of a 64-bit count. Failures come back as error texts, which are
 * compared word for word.
 */
#include "renderer/command_line.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace renderer {
namespace {

using Args = std::vector<std::string>;

TEST(CommandLine, ChoosesTheMode) {
  // No arguments at all means the window; there is no flag for it. A headless frame defaults to 2
  // frames and 8 seconds, while the bench needs its frame count and defaults only the seconds.
  EXPECT_EQ(parse_command_line({}), Mode(WindowMode{}));
  EXPECT_EQ(parse_command_line({"--list-displays"}), Mode(ListDisplays{}));
  EXPECT_EQ(parse_command_line({"--headless-frame", "o.png", "l.json"}), Mode(Headless{"o.png", "l.json", 2, 8.0f}));
  EXPECT_EQ(parse_command_line({"--headless-frame", "o.png", "l.json", "2.5"}),
            Mode(Headless{"o.png", "l.json", 2, 2.5f}));
  EXPECT_EQ(parse_command_line({"--headless-bench", "o.png", "l.json", "+5"}),
            Mode(Headless{"o.png", "l.json", 5, 8.0f, true}));
  EXPECT_EQ(parse_command_line({"--headless-bench", "o.png", "l.json", "30", "1"}),
            Mode(Headless{"o.png", "l.json", 30, 1.0f, true}));
}

TEST(CommandLine, UsageErrors) {
  for (const Args& args : {Args{"--list-displays", "x"}, Args{"--window"}, Args{"--headless-frame", "o.png"},
                           Args{"--headless-bench", "o.png", "l.json"},
                           Args{"--headless-frame", "o", "l", "1", "2"}, Args{"--headless-bench", "o", "l", "1", "2", "3"},
                           Args{"--LIST-DISPLAYS"}}) {
    auto mode = parse_command_line(args);
    ASSERT_FALSE(mode) << args[0];
    EXPECT_EQ(mode.error(), kUsage);
  }
}

// The range is judged after rounding to a float. So -1e-50 becomes -0 and passes, while -1e-30 is
// still a real negative number and fails. The exponent alone decides nothing: 0.00001e50 is 1e45
// and too large, 1000e-60 is tiny.
TEST(CommandLine, SecondsValues) {
  for (const char* good : {"0", "-0", "8", "2.5", "1e3", "+1"}) EXPECT_TRUE(parse_seconds(good)) << good;
  // A value that underflows a float is zero, keeping its sign: in range.
  for (const char* tiny : {"1e-50", "-1e-50", "0.0000000000000000000000000000000000000000000001", "-12e-99999999999999999999",
                           "1000e-60", "1e-400"}) {
    auto seconds = parse_seconds(tiny);
    ASSERT_TRUE(seconds) << tiny;
    EXPECT_EQ(*seconds, 0.0f) << tiny;
    // -0 equals 0 in a comparison, so the sign needs its own check.
    EXPECT_EQ(std::signbit(*seconds), tiny[0] == '-') << tiny;
  }
  for (const char* bad : {"-1", "inf", "NaN", "abc", "", "1e39", "1 ", "++1", "-1e-30", "0.00001e50", "1e99999999999999999999",
                          "100000000000000000000000000000000000000000e-2", "-1e400"}) {
    auto seconds = parse_seconds(bad);
    ASSERT_FALSE(seconds) << bad;
    EXPECT_EQ(seconds.error(), "seconds must be a number from 0 up");
  }
  EXPECT_TRUE(std::signbit(*parse_seconds("-0")));
}

TEST(CommandLine, FrameCounts) {
  EXPECT_EQ(parse_frames("+5"), 5u);
  // The largest 64-bit count is accepted; one more must fail instead of wrapping round to 0.
  EXPECT_EQ(parse_frames("18446744073709551615"), UINT64_MAX);
  for (const char* bad : {"0", "-3", "", "1.5", "18446744073709551616", " 5", "+", "+-5"}) {
    auto frames = parse_frames(bad);
    ASSERT_FALSE(frames) << bad;
    EXPECT_EQ(frames.error(), "frames must be a whole number from 1 up");
  }
}

TEST(CommandLine, BadSecondsIsReportedBeforeBadFrames) {
  // Both values are wrong here, so the message shows which is checked first.
  auto mode = parse_command_line({"--headless-bench", "o", "l", "0", "abc"});
  ASSERT_FALSE(mode);
  EXPECT_EQ(mode.error(), "seconds must be a number from 0 up");
}

}  // namespace
}  // namespace renderer
