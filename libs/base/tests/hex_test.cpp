#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/hex.hpp"

namespace base {
namespace {

TEST(HexDigit, ReadsBothCasesAndNothingElse) {
  EXPECT_EQ(hex_digit('0'), 0);
  EXPECT_EQ(hex_digit('9'), 9);
  EXPECT_EQ(hex_digit('a'), 10);
  EXPECT_EQ(hex_digit('F'), 15);
  for (const char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xC3'}) EXPECT_EQ(hex_digit(c), std::nullopt) << c;
  EXPECT_EQ(hex_byte('f', 'F'), 0xFF);
  EXPECT_EQ(hex_byte('0', 'a'), 0x0A);
  EXPECT_EQ(hex_byte('a', 'x'), std::nullopt);
}

TEST(PercentDecode, LenientAndStrictAgreeOnGoodEscapesAndDifferOnBadOnes) {
  struct Case {
    std::string text;
    std::string lenient;
    std::string form;  // "+" read as a blank
    std::optional<std::string> strict;
  };
  const Case cases[] = {
      {"a%2Fb%2fc", "a/b/c", "a/b/c", "a/b/c"},
      {"%41", "A", "A", "A"},  // an escape that ends the text
      {"caf%C3%A9", "caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"a+b%2B", "a+b+", "a b+", "a+b+"},  // an escaped plus is never a blank
      {"100%", "100%", "100%", std::nullopt},
      {"%4", "%4", "%4", std::nullopt},
      {"%zz%41", "%zzA", "%zzA", std::nullopt},
      {"%%41", "%A", "%A", std::nullopt},
      {"%00", std::string(1, '\0'), std::string(1, '\0'), std::string(1, '\0')},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent_decode(c.text), c.lenient) << c.text;
    EXPECT_EQ(percent_decode(c.text, Plus::blank), c.form) << c.text;
    EXPECT_EQ(percent_decode_strict(c.text), c.strict) << c.text;
  }
}

}  // namespace
}  // namespace base
