/*
 * Reads a table of JSON texts into a Blur and compares the flag or the exact error message, then
 * writes Blur values back and compares the text. An absent flag reads as false, and unknown fields
 * are skipped along with what is nested in them.
 */
#include "player/blur/blur_setting.hpp"

#include <gtest/gtest.h>

#include "json/json.hpp"

namespace player::blur {
namespace {

TEST(BlurSetting, Reading) {
  struct Case {
    const char* text;
    std::optional<bool> on;  // none: refused
    std::string error = {};
  };
  // The column in an error is that of the offending token's last character: in
  // {"on":true,"on":false} the second key's closing quote is character 15.
  const Case cases[] = {
      {R"({"on":true})", true},
      {R"({})", false},
      {R"({"strength":3,"on":true,"more":{"on":false}})", true},
      {R"([true])", true},
      {R"([false])", false},
      {R"([])", false},
      {R"({"on":true,"on":false})", std::nullopt, "duplicate field `on` at line 1 column 15"},
      {R"(5)", std::nullopt, "invalid type: integer `5`, expected struct Blur at line 1 column 1"},
      {R"("on")", std::nullopt, "invalid type: string \"on\", expected struct Blur at line 1 column 4"},
      {R"(null)", std::nullopt, "invalid type: null, expected struct Blur at line 1 column 4"},
      {R"({"on":1})", std::nullopt, "invalid type: integer `1`, expected a boolean at line 1 column 7"},
  };
  for (const auto& c : cases) {
    const auto read = json::read<Blur>(std::string_view(c.text));
    if (c.on) {
      // An ASSERT, since the next line dereferences the result.
      ASSERT_TRUE(read) << c.text << ": " << read.error().message;
      EXPECT_EQ(read->on, *c.on) << c.text;
    } else {
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error().message, c.error) << c.text;
    }
  }
}

TEST(BlurSetting, Writing) {
  EXPECT_EQ(json::write(Blur{true}), R"({"on":true})");
  EXPECT_EQ(json::write(Blur{false}), R"({"on":false})");
  EXPECT_EQ(json::write(Blur{true}, json::Style::Pretty), "{\n  \"on\": true\n}");
}

}  // namespace
}  // namespace player::blur
