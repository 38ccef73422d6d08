/*
 * Checks how a Follow is read from JSON, written back and clamped. An object is read by key and an
 * array by position, while bad input gives an error whose message names the trouble. Reading takes
 * what fits a field's type; limiting the values to their working ranges is left to clamped().
 */
#include <gtest/gtest.h>

#include <string>

#include "json/read.hpp"
#include "json/write_record.hpp"
#include "vision/follow/settings.hpp"

namespace {

using vision::follow::Follow;

TEST(FollowJson, ReadsObjectsAndArraysWithDefaults) {
  struct Case {
    const char* text;
    Follow expected;
  };
  // Missing values take the defaults false, 42, 50 and 12, an unknown key is skipped, and speed
  // 255 stays 255 because reading does not clamp.
  for (const Case& c : {
           Case{"{}", Follow{}},
           Case{R"({"on": true, "zoom": 60})", Follow{true, 60, 50, 12}},
           Case{R"({"headroom": 0, "mood": "ignored", "speed": 255})", Follow{false, 42, 255, 0}},
           Case{"[]", Follow{}},
           Case{"[true]", Follow{true, 42, 50, 12}},
           Case{"[true, 30, 70]", Follow{true, 30, 70, 12}},
           Case{"[false, 25, 0, 30]", Follow{false, 25, 0, 30}},
       }) {
    const auto follow = json::read<Follow>(c.text);
    ASSERT_TRUE(follow) << c.text << ": " << follow.error().message;
    EXPECT_EQ(*follow, c.expected) << c.text;
  }
}

TEST(FollowJson, RefusesWhatIsNotAFollowRecord) {
  struct Case {
    const char* text;
    const char* says;
  };
  for (const Case& c : {
           Case{R"({"zoom": 40, "zoom": 41})", "duplicate field `zoom`"},
           Case{R"({"zoom": 256})", "256"},
           Case{R"({"zoom": -1})", "-1"},
           Case{R"({"zoom": "40"})", "string \"40\""},
           Case{R"({"on": 1})", "integer `1`"},
           Case{"[true, 40, 50, 12, 0]", ""},  // more than four values
           Case{"7", "struct Follow"},
       }) {
    const auto follow = json::read<Follow>(c.text);
    ASSERT_FALSE(follow) << c.text;
    // An empty `says` is found in any message, so the five-value case checks the refusal alone.
    EXPECT_NE(follow.error().message.find(c.says), std::string::npos) << c.text << ": " << follow.error().message;
  }
}

TEST(FollowJson, WritesTheFourKeysInOrder) {
  EXPECT_EQ(json::write(Follow{true, 30, 70, 5}), R"({"on":true,"zoom":30,"speed":70,"headroom":5})");
}

TEST(Follow, ClampLimitsZoomSpeedAndHeadroomOnly) {
  // Zoom is held to 25 through 60, speed to at most 100 and headroom to at most 30, while speed 0
  // and headroom 0 stay as they are.
  EXPECT_EQ((Follow{true, 0, 255, 255}.clamped()), (Follow{true, 25, 100, 30}));
  EXPECT_EQ((Follow{false, 255, 0, 0}.clamped()), (Follow{false, 60, 0, 0}));
  EXPECT_EQ(Follow{}.clamped(), Follow{});
}

}  // namespace
