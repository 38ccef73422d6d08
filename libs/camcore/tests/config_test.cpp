/*
 * Pins down the fixed rules of the camera set-up: known formats, device and stream names, when to
 * replace an installed version, polling with a stop request, and the checks on a frame's layout.
 * Most cases sit right at a limit or break two rules at once, so a change in a bound or in the
 * order of checks shows up.
 */
#include "camcore/config.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace camcore {
namespace {

// Width and height are not interchangeable: 1920x1080 and 1080x1920 have different indexes.
TEST(CamFormats, IndexMatchesSizeOnly) {
  EXPECT_EQ(CamFormats::index(1920, 1080), 2);
  EXPECT_EQ(CamFormats::index(1080, 1920), 0);
  EXPECT_EQ(CamFormats::index(1280, 720), 1);
  EXPECT_EQ(CamFormats::index(1080, 1080), std::nullopt);
}

TEST(CamFormats, ValidIndexes) {
  for (long i : {0L, 1L, 2L}) EXPECT_TRUE(CamFormats::isValidIndex(i)) << i;
  for (long i : {-1L, 3L, LONG_MIN}) EXPECT_FALSE(CamFormats::isValidIndex(i)) << i;
}

// The identifier is compared without regard to case, and a wrong one loses even when the name is
// right. An empty identifier counts as absent, so the name decides. White space is trimmed from
// the name's ends only: a no-break space between the words does not match, nor does a name in
// lower case.
TEST(DeviceMatch, IdentifierDecidesAloneWhenPresent) {
  struct Case {
    std::optional<std::string_view> uid, name;
    bool expected;
  };
  const Case cases[] = {
      {"0bc5f37d-2aea-40ac-a54d-4091417eef3c", std::nullopt, true},
      {"11111111-2AEA-40AC-A54D-4091417EEF3C", "Zarnell Zovuzo", false},
      {"", "  Zarnell Zovuzo\n", true},
      // Unicode white space at either end: no-break space, ideographic space, next line.
      {std::nullopt, "Zarnell Zovuzo\xC2\xA0", true},
      {std::nullopt, "Zarnell Zovuzo\xE3\x80\x80", true},
      {std::nullopt, "Zarnell Zovuzo\xC2\x85", true},
      {"", "\xE2\x80\x83Zarnell Zovuzo", true},
      {std::nullopt, "Zarnell\xC2\xA0Zovuzo", false},
      {std::nullopt, "zarnell zovuzo", false},
      {std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeviceMatch::matches(c.uid, c.name), c.expected) << c.uid.value_or("-") << "/" << c.name.value_or("-");
}

TEST(DeviceMatch, StreamRoles) {
  EXPECT_EQ(DeviceMatch::streamRole(" Zarnell Zovuzo Sink "), StreamRole::sink);
  EXPECT_EQ(DeviceMatch::streamRole("Zarnell Zovuzo Output"), StreamRole::source);
  EXPECT_EQ(DeviceMatch::streamRole("Zarnell Zovuzo Output\xE3\x80\x80"), StreamRole::source);
  EXPECT_EQ(DeviceMatch::streamRole("Zarnell Zovuzo"), StreamRole::unknown);
  EXPECT_EQ(DeviceMatch::streamRole(std::nullopt), StreamRole::unknown);
}

// Versions are compared as text, not by order or number, so build "07" differs from "7".
TEST(CamUpgrade, AnyTextDifferenceReplaces) {
  EXPECT_FALSE(CamUpgrade::shouldReplace("1.2", "7", "1.2", "7"));
  EXPECT_TRUE(CamUpgrade::shouldReplace("1.2", "7", "1.10", "7"));
  EXPECT_TRUE(CamUpgrade::shouldReplace("1.2", "7", "1.2", "07"));
}

TEST(CamRecovery, ConditionAlreadyTrueDoesNotSleep) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(CamRecovery::waitFor(0, 1000, [] { return true; }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(CamRecovery, ZeroTimeoutLooksOnce) {
  int calls = 0;
  // The condition would hold on the sixth look, but with no time to wait there is only one.
  EXPECT_FALSE(CamRecovery::waitFor(0, 1000, [&] { return ++calls > 5; }));
  EXPECT_EQ(calls, 1);
}

TEST(CamRecovery, AStopRequestEndsTheWaitWithFalse) {
  std::stop_source stop;
  std::thread stopper([&] { stop.request_stop(); });
  const auto start = std::chrono::steady_clock::now();
  // The polling interval is longer than the 5 s allowed below, so the stop has to interrupt the
  // sleep itself.
  EXPECT_FALSE(CamRecovery::waitFor(60'000, 10'000, [] { return false; }, stop.get_token()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  stopper.join();
}

TEST(CamRecovery, BecomesTrueWhilePolling) {
  int calls = 0;
  EXPECT_TRUE(CamRecovery::waitFor(1000, 0, [&] { return ++calls == 3; }));
  EXPECT_EQ(calls, 3);
}

// A missing pointer is reported before a bad size, and a bad size before a bad stride: width 1081
// without memory gives nullPointer. For 1080 pixels, stride 4322 is no multiple of 4 and 4316 is
// shorter than the 4320-byte row. At width 3840 the limit is twice the row, 2 * 15360 = 30720, and
// 30724 fails. The huge last stride must be refused without overflowing.
TEST(FrameValidation, ChecksInOrder) {
  struct Case {
    long width, height, stride;
    bool memory;
    std::optional<FrameError> expected;
  };
  const Case cases[] = {
      {1080, 1920, 4320, true, std::nullopt},
      {1080, 1920, 4322, true, FrameError::badStride},
      {1080, 1920, 4316, true, FrameError::badStride},
      {1081, 1920, 4324, true, FrameError::badSize},
      {3842, 1080, 15368, true, FrameError::badSize},
      {0, 1920, 0, true, FrameError::badSize},
      {1081, 1920, 4324, false, FrameError::nullPointer},
      {3840, 2160, 30720, true, std::nullopt},
      {3840, 2160, 30724, true, FrameError::badStride},
      {2, 2, LONG_MAX / 2 & ~3L, true, FrameError::badStride},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FrameValidation::validate(c.width, c.height, c.stride, c.memory), c.expected)
        << c.width << "x" << c.height << " stride " << c.stride;
  // 2160 rows of 30720 bytes, the largest layout accepted above.
  EXPECT_EQ(FrameValidation::byteCount(2160, 30720), 66'355'200);
}

TEST(FrameError, FromRawValue) {
  EXPECT_EQ(frame_error_from_raw(-3), FrameError::badSize);
  // Numbers outside the known frame errors give nothing instead of an invalid enum value.
  for (int raw : {-1, 0, -5}) EXPECT_EQ(frame_error_from_raw(raw), std::nullopt) << raw;
}

}  // namespace
}  // namespace camcore
