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

TEST(ToValidUtf8, ReplacesEachInvalidByte) {
  EXPECT_EQ(to_valid_utf8("ok \xC3\xA9"), "ok \xC3\xA9");
  EXPECT_EQ(to_valid_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(to_valid_utf8("\xC3"), "\xEF\xBF\xBD") << "truncated sequence";
  EXPECT_EQ(to_valid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD") << "surrogates are invalid";
  EXPECT_EQ(to_valid_utf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD") << "overlong form";
  EXPECT_TRUE(is_valid_utf8("ok \xC3\xA9"));
  EXPECT_FALSE(is_valid_utf8("a\xFF"));
}

TEST(TrimUnicode, RemovesAsciiAndWideSpaceAtBothEnds) {
  EXPECT_EQ(trim_unicode(" \t{\"quit\":true}\r\n"), "{\"quit\":true}");
  EXPECT_EQ(trim_unicode("\xE3\x80\x80x y\xC2\xA0"), "x y");
  EXPECT_EQ(trim_unicode("   "), "");
  EXPECT_EQ(trim_unicode("\xC3\xA9"), "\xC3\xA9") << "other characters stay";
}

}  // namespace
}  // namespace base
