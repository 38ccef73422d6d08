/*
 * Checks the conversions between bytes and text: single hex digits and pairs, hex strings, UUID
 * grouping, and percent escapes in both directions. Encoders are checked against fixed texts and
 * also by decoding their output again. Percent decoding comes in a lenient kind, which keeps a bad
 * escape as it stands, and a strict kind, which gives no result for the whole text.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/hex.hpp"

namespace base {
namespace {

TEST(HexDigit, ReadsBothCasesAndNothingElse) {
  EXPECT_EQ(hex_digit('0'), 0);
  EXPECT_EQ(hex_digit('9'), 9);
  EXPECT_EQ(hex_digit('a'), 10);
  EXPECT_EQ(hex_digit('F'), 15);
  // Most of these sit just outside a valid range: '/' and ':' around the digits, '@' and '`'
  // before the letters, 'g' and 'G' after them. '\xC3' is negative where char is signed, which
  // must not upset the lookup.
  for (const char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0', '\xC3'}) EXPECT_EQ(hex_digit(c), std::nullopt) << c;
  EXPECT_EQ(hex_byte('f', 'F'), 0xFF);
  EXPECT_EQ(hex_byte('0', 'a'), 0x0A);
  EXPECT_EQ(hex_byte('a', 'x'), std::nullopt);
}

TEST(HexText, TwoDigitsPerByteInEitherCase) {
  const std::uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x7B};
  EXPECT_EQ(hex_text(bytes), "000aff7b");
  EXPECT_EQ(hex_text(bytes, Letters::upper), "000AFF7B");
  EXPECT_EQ(hex_text(std::span<const std::uint8_t>()), "");
  // Every byte value goes to text and back, so swapped digits or a lost leading zero would show.
  for (unsigned value = 0; value < 256; ++value) {
    const std::uint8_t byte[] = {static_cast<std::uint8_t>(value)};
    const auto text = hex_text(byte);
    EXPECT_EQ(hex_byte(text[0], text[1]), value) << text;
  }
}

TEST(HexText, GroupsAUuid) {
  std::array<std::uint8_t, 16> bytes{};
  // Gives 0x0A, 0x1A and so on up to 0xFA. No two bytes are equal, so a misplaced byte or dash
  // changes the text.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x10 * i + 0x0A);
  EXPECT_EQ(uuid_text(bytes), "0a1a2a3a-4a5a-6a7a-8a9a-aabacadaeafa");
  EXPECT_EQ(uuid_text(bytes, Letters::upper), "0A1A2A3A-4A5A-6A7A-8A9A-AABACADAEAFA");
}

TEST(PercentEncode, KeepsOnlyTheUnreservedBytesAndDecodesBack) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  // Escapes work on bytes, not characters: the two UTF-8 bytes of the accented letter become
  // %C3%A9. The hex digits are upper case, and a blank becomes %20, never a plus.
  const Case cases[] = {
      {"Az09-._~", "Az09-._~"},
      {"a b+c", "a%20b%2Bc"},
      {"caf\xC3\xA9/?&=#%", "caf%C3%A9%2F%3F%26%3D%23%25"},
      {std::string(1, '\0'), "%00"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percent_encode(c.text), c.encoded) << c.text;
    EXPECT_EQ(percent_decode_strict(c.encoded), c.text) << c.encoded;
  }
  std::string out = "x";
  append_percent_escape(out, 0xE9);
  EXPECT_EQ(out, "x%E9");
}

TEST(PercentDecode, LenientAndStrictAgreeOnGoodEscapesAndDifferOnBadOnes) {
  struct Case {
    std::string text;
    std::string lenient;
    std::string form;  // "+" read as a blank
    std::optional<std::string> strict;
  };
  // A bad escape costs the lenient reader only its percent sign, and reading goes on with the next
  // character. In "%%41" the first percent is kept and the second starts a good escape, which
  // gives "%A".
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
