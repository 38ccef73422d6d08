/*
 * Pins down the JSON form of a look: which inputs are accepted, what absent values become, and the
 * exact text written. Reading checks types and integer widths but leaves range limits to
 * sanitized(), so stored values survive a load unchanged.
 */
#include "player/look/look_json.hpp"

#include <gtest/gtest.h>

namespace {

using player::look::Green;
using player::look::Look;

// Defaults apply inside nested objects too: a rect with only w keeps x 0, y 0 and h 1920. The
// unknown key "mood" is skipped without an error.
TEST(LookJson, MissingKeysTakeTheirDefaults) {
  auto only_key = json::read<Look>(R"({"green": {"on": true}})");
  ASSERT_TRUE(only_key) << only_key.error().message;
  Look want;
  want.green.on = true;
  EXPECT_EQ(*only_key, want);
  EXPECT_FALSE(only_key->green.color);
  EXPECT_EQ(only_key->green.glow, 100);

  auto narrow = json::read<Look>(R"({"rect": {"w": 540}, "mood": "ignored"})");
  ASSERT_TRUE(narrow) << narrow.error().message;
  EXPECT_EQ(narrow->rect, (player::look::Rect{0, 0, 540, 1920}));
}

// Rotation 400 and brightness 300 fit their integer types, so they load as they are; only the
// sanitized copy brings brightness down to 100.
TEST(LookJson, ValuesAreKeptAsGiven) {
  auto look = json::read<Look>(R"({"rotation": 400, "brightness": 300, "green": {"glow": 255, "color": [1, 2, 3]}})");
  ASSERT_TRUE(look) << look.error().message;
  EXPECT_EQ(look->rotation, 400);
  EXPECT_EQ(look->brightness, 300);
  EXPECT_EQ(look->green.glow, 255);
  EXPECT_EQ(look->green.color, (player::look::Rgb{1, 2, 3}));
  EXPECT_EQ(look->sanitized().brightness, 100);
}

// Position replaces the key names, so reordering fields changes what an array means. A short array
// leaves the rest at their defaults: [10, 20] sets x and y only, and glow stays 100.
TEST(LookJson, ArrayFormInKeyOrder) {
  auto look = json::read<Look>(R"([90, true, false, 5, 0, 0, 0, [10, 20], [1, 2, 3, 4], [true, null, 50]])");
  ASSERT_TRUE(look) << look.error().message;
  EXPECT_EQ(look->rotation, 90);
  EXPECT_TRUE(look->flip_h);
  EXPECT_EQ(look->brightness, 5);
  EXPECT_EQ(look->rect, (player::look::Rect{10, 20, 1080, 1920}));
  EXPECT_EQ(look->crop, (player::look::Crop{1, 2, 3, 4}));
  EXPECT_TRUE(look->green.on);
  EXPECT_EQ(look->green.strength, 50);
  EXPECT_EQ(look->green.glow, 100);

  auto empty = json::read<Green>("[]");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Green{});
}

TEST(LookJson, RejectedInputs) {
  // The last case has eleven values for ten keys; its empty objects are there only to fill the
  // places of rect, crop and green.
  for (const char* text : {
           R"({"rotation": 1, "rotation": 2})",           // a key given twice
           R"({"green": {"on": true, "on": false}})",
           R"({"rotation": -1})",                         // outside u16
           R"({"rotation": 65536})",
           R"({"green": {"glow": 256}})",                 // outside u8
           R"({"brightness": 1.5})",                      // not whole
           R"({"rect": {"w": -5}})",
           R"({"green": {"color": [1, 2]}})",             // three values
           R"({"green": {"color": [1, 2, 256]}})",
           R"({"flip_h": 1})",
           R"([0, false, false, 0, 0, 0, 0, {}, {}, {}, 11])",  // more values than keys
       }) {
    EXPECT_FALSE(json::read<Look>(text)) << text;
  }
  auto twice = json::read<Look>(R"({"gamma": 1, "gamma": 2})");
  ASSERT_FALSE(twice);
  EXPECT_NE(twice.error().message.find("duplicate field `gamma`"), std::string::npos) << twice.error().message;
}

// The literal fixes key order and shows unset optionals written as null. The second half proves
// that indented output reads back to an equal look.
TEST(LookJson, WritingEmitsEveryKeyInOrderWithNulls) {
  EXPECT_EQ(json::write(Look{}),
            R"({"rotation":0,"flip_h":false,"flip_v":false,"brightness":0,"contrast":0,"saturation":0,"gamma":0,)"
            R"("rect":{"x":0,"y":0,"w":1080,"h":1920},"crop":{"left":0,"top":0,"right":0,"bottom":0},)"
            R"("green":{"on":false,"color":null,"strength":0,"softness":0,"glow":100,"screen":null,)"
            R"("stage":false,"cutout":false}})");
  Look look;
  look.rotation = 270;
  look.rect.x = -40;
  look.green.color = player::look::Rgb{0, 255, 0};
  look.green.screen = 2;
  auto again = json::read<Look>(json::write(look, json::Style::Pretty));
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, look);
}

}  // namespace
