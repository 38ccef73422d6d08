/*
 * Feeds small UTF-8 strings, many of them malformed, to the text functions and compares the exact
 * bytes that come back. Most tests are tables whose rows each hold one rule. Non-ASCII input is
 * mostly written as byte escapes, and a literal is split where a following letter would be read as
 * another hex digit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"

namespace base {
namespace {

TEST(PrintablePrefix, DropsControlsBeforeCounting) {
  struct Case {
    std::string text;
    std::size_t count;
    std::string kept;
  };
  // Controls are dropped, not turned into blanks, and do not use up the count. In the fourth row
  // the 7 kept characters are c, a, f, é, two blanks and o, which take 8 bytes.
  const Case cases[] = {
      {"line one\nline\ttwo", 160, "line onelinetwo"},
      {std::string(300, 'e'), 160, std::string(160, 'e')},
      {"\x01\x02" "abc", 2, "ab"},
      {"caf\xC3\xA9 \xC2\x85 ok", 7, "caf\xC3\xA9  o"},  // U+0085 is a C1 control
      {"\x7F" "x", 5, "x"},
      {"", 3, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(printable_prefix(c.text, c.count), c.kept) << c.text;
}

TEST(ToValidUtf8, ReplacesEachMaximalInvalidSubpartOnce) {
  struct Case {
    std::string bytes;
    std::string text;
    const char* why;
  };
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  // Bytes that begin a possible sequence share one mark: E2 82 could go on to a third byte, so the
  // pair gives one. ED A0 is already impossible at its second byte, so all three bytes give a mark
  // each. In the last row F1 80 80, E1 80 and C2 make three marks, the lone 80 one, and 80 BF two.
  const Case cases[] = {
      {"ok \xC3\xA9", "ok \xC3\xA9", "valid text stays"},
      {"a\xFF" "b", "a" + r + "b", "a byte that starts nothing"},
      {"\xC3", r, "truncated sequence"},
      {"a\xE2\x82" "b", "a" + r + "b", "a cut-off sequence is one subpart"},
      {"\xF0\x9F\x98", r, "a cut-off sequence at the end"},
      {"\xED\xA0\x80", r + r + r, "surrogates are invalid from their second byte"},
      {"\xC0\xAF", r + r, "overlong form"},
      {"\xF4\x90\x80\x80", r + r + r + r, "beyond U+10FFFF"},
      {"a\xF1\x80\x80\xE1\x80\xC2" "b\x80" "c\x80\xBF" "d",
       "a" + r + r + r + "b" + r + "c" + r + r + "d", "the standard's example"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_valid_utf8(c.bytes), c.text) << c.why;
    // Valid text is exactly the text that the conversion leaves unchanged, so one table serves
    // both functions.
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text) << c.why;
  }
}

TEST(TrimUnicode, RemovesAsciiAndWideSpaceAtBothEnds) {
  EXPECT_EQ(trim_unicode(" \t{\"quit\":true}\r\n"), "{\"quit\":true}");
  // An ideographic space in front and a no-break space behind are removed whole, while the blank
  // between the letters stays.
  EXPECT_EQ(trim_unicode("\xE3\x80\x80x y\xC2\xA0"), "x y");
  EXPECT_EQ(trim_unicode("   "), "");
  EXPECT_EQ(trim_unicode("\xC3\xA9"), "\xC3\xA9") << "other characters stay";
  EXPECT_EQ(trim_unicode_end(" a \xE2\x80\x83\n"), " a") << "the start stays";
}

TEST(LowercaseUnicode, MapsFullyWithoutALanguage) {
  struct Case {
    std::string text;
    std::string lowered;
    const char* why;
  };
  const Case cases[] = {
      {"Fire and SNOW", "fire and snow", "ASCII"},
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", "accented capitals"},
      {"\xC4\xB0", "i\xCC\x87", "capital I with dot grows into two characters"},
      {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1", "Greek"},
      {"!NoStory", "!nostory", "signs stay"},
      {"", "", "empty"},
  };
  for (const Case& c : cases) EXPECT_EQ(lowercase_unicode(c.text), c.lowered) << c.why;
}

TEST(UnicodeWords, SplitsOnEverythingButLettersAndNumbers) {
  struct Case {
    std::string text;
    std::vector<std::string_view> words;
    const char* why;
  };
  // The third row joins a Roman numeral character, x, 2 and a one-half sign into one word, since
  // all are letters or numbers. Separators in a row or at the ends give no empty words.
  const Case cases[] = {
      {"Fire and SNOW and snow!", {"Fire", "and", "SNOW", "and", "snow"}, "blanks and signs separate"},
      {"a,b|c_d", {"a", "b", "c", "d"}, "underscore is no letter"},
      {"caf\xC3\xA9 \xE2\x85\xA0x2\xC2\xBD", {"caf\xC3\xA9", "\xE2\x85\xA0x2\xC2\xBD"},
       "letters, letter numbers and other numbers join"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE3\x80\x80ok", {"\xE6\x97\xA5\xE6\x9C\xAC", "ok"}, "ideographic space"},
      {"x\xFFy", {"x", "y"}, "an invalid byte separates"},
      {" ,. ", {}, "no words"},
  };
  for (const Case& c : cases) EXPECT_EQ(unicode_words(c.text), c.words) << c.why;
}

TEST(SplitUnicodeSpace, SplitsAtEveryWhiteSpaceCharacterOnly) {
  using Pieces = std::vector<std::string_view>;
  // The no-break and ideographic spaces split as the ASCII ones do, and a run of blanks gives no
  // empty piece.
  EXPECT_EQ(split_unicode_space("  a\tb  c\xC2\xA0" "d\xE3\x80\x80" "e\n"), (Pieces{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(split_unicode_space("x\xE2\x80\x8By"), (Pieces{"x\xE2\x80\x8By"})) << "a zero-width space is not white space";
  EXPECT_EQ(split_unicode_space(" \t "), Pieces{});
}

TEST(WithoutScalars, DropsWholeCharactersAndKeepsInvalidBytes) {
  const auto bidi = [](std::uint32_t c) { return c >= 0x202A && c <= 0x202E; };
  // The predicate matches U+202E, so its three bytes go together. The byte FF decodes to no
  // character and is kept as it is, where to_valid_utf8 would replace it.
  EXPECT_EQ(without_scalars("ab\xE2\x80\xAE" "c\xFF", bidi), "abc\xFF");
}

TEST(ScalarCount, CountsCharactersNotBytes) {
  struct Case {
    std::string text;
    std::size_t count;
    // Size in bytes of the first two characters: é and t take 2 + 1 = 3, the four-byte character
    // and the sign 4 + 1 = 5. Text with fewer characters is returned whole.
    std::size_t prefix_of_two;
  };
  const Case cases[] = {
      {"abc", 3, 2},
      {"\xC3\xA9t\xC3\xA9", 3, 3},
      {"\xF0\x9F\x94\xA5!", 2, 5},
      {"\xE2\x82" "x", 2, 3},  // a cut-off sequence counts as one
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scalar_count(c.text), c.count) << c.text;
    EXPECT_EQ(scalar_prefix(c.text, 2).size(), c.prefix_of_two) << c.text;
  }
}

TEST(Scalars, DecodeWithOffsetsAndReplaceInvalidSubparts) {
  const std::vector<Scalar> got = scalars("a\xC3\xA9\xE2\x82" "b\xF0\x9F\x94\xA5");
  // Each entry is the code, its byte offset and its byte length in the source. The cut-off
  // sequence has length 2, the bytes it really took, not the 3 that U+FFFD needs in UTF-8; so b
  // follows at 3 + 2 = 5.
  const Scalar want[] = {{U'a', 0, 1}, {U'\u00E9', 1, 2}, {U'\uFFFD', 3, 2}, {U'b', 5, 1}, {U'\U0001F525', 6, 4}};
  // The loop indexes want by got's size, so a mismatch has to end the test here.
  ASSERT_EQ(got.size(), std::size(want));
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].code, want[i].code) << i;
    EXPECT_EQ(got[i].offset, want[i].offset) << i;
    EXPECT_EQ(got[i].length, want[i].length) << i;
  }
  EXPECT_TRUE(scalars("").empty());
}

TEST(WhiteSpace, IsTheUnicodeProperty) {
  for (char32_t c : {U' ', U'\t', U'\n', U'\v', U'\f', U'\r', U'\u0085', U'\u00A0', U'\u2003', U'\u3000'})
    EXPECT_TRUE(is_white_space(c)) << static_cast<std::uint32_t>(c);
  // Zero-width space and the byte-order mark are format characters, not space.
  for (char32_t c : {U'a', U'\u200B', U'\uFEFF', U'_', U'\0'})
    EXPECT_FALSE(is_white_space(c)) << static_cast<std::uint32_t>(c);
}

TEST(AppendUtf8, EncodesEveryLengthAndReplacesNonScalars) {
  std::string out;
  // One character for each encoded length, 1 to 4 bytes, all appended to the same string.
  for (char32_t c : {U'A', U'\u00E9', U'\u20AC', U'\U0001F525'}) append_utf8(out, c);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\xA5");
  out.clear();
  // A surrogate, and the first value past U+10FFFF. Both are written as numbers because a
  // character literal cannot name them; each is replaced by the three bytes of U+FFFD.
  append_utf8(out, 0xD800);
  append_utf8(out, 0x110000);
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace base
