#include <gtest/gtest.h>

#include "base/text.hpp"

namespace base {
namespace {

TEST(PrintablePrefix, DropsControlsBeforeCounting) {
  struct Case {
    std::string text;
    std::size_t count;
    std::string kept;
  };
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
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.text) << c.why;
  }
}

TEST(TrimUnicode, RemovesAsciiAndWideSpaceAtBothEnds) {
  EXPECT_EQ(trim_unicode(" \t{\"quit\":true}\r\n"), "{\"quit\":true}");
  EXPECT_EQ(trim_unicode("\xE3\x80\x80x y\xC2\xA0"), "x y");
  EXPECT_EQ(trim_unicode("   "), "");
  EXPECT_EQ(trim_unicode("\xC3\xA9"), "\xC3\xA9") << "other characters stay";
}

}  // namespace
}  // namespace base
