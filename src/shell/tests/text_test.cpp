/*
 * Checks three text helpers by table and example: quoting a string so that it can stand in JSON
 * and in a script, decoding percent escapes, and choosing a MIME type by file extension.
 */
#include "shell/text.hpp"

#include <gtest/gtest.h>

namespace shell::text {
namespace {

TEST(Quote, EscapesForJsonAndScript) {
  // The NUL case gives its length, 5, because a plain literal would end at the NUL. A slash is
  // escaped only in "</", while "a/b" stays as it is.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"line\nnext\ttab\r", "\"line\\nnext\\ttab\\r\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"</script>", "\"<\\/script>\""},
      {"a/b", "\"a/b\""},
      {"sep\xE2\x80\xA8par\xE2\x80\xA9", "\"sep\\u2028par\\u2029\""},
      {"\xC3\xA9", "\"\xC3\xA9\""},
  };
  for (const auto& [input, quoted] : cases) EXPECT_EQ(quote(input), quoted) << input;
}

TEST(PercentDecode, DecodesAndRefusesMalformed) {
  EXPECT_EQ(percent_decode("a%20b%2Fc"), "a b/c");
  EXPECT_EQ(percent_decode("/home/u/clips/x.mp4"), "/home/u/clips/x.mp4");
  // "a%00b" is well formed but refused too, as it would put a NUL into the text.
  for (std::string_view bad : {"%", "%2", "%zz", "a%00b", "%g0"}) EXPECT_EQ(percent_decode(bad), std::nullopt) << bad;
}

TEST(MimeType, ByExtension) {
  EXPECT_EQ(mime_type("index.html"), "text/html");
  EXPECT_EQ(mime_type("a/b.JS"), "text/javascript");
  EXPECT_EQ(mime_type("clip.mp4"), "video/mp4");
  // The dot belongs to the folder, so it does not count as an extension.
  EXPECT_EQ(mime_type("dir.png/file"), "application/octet-stream");
  EXPECT_EQ(mime_type("noext"), "application/octet-stream");
}

}  // namespace
}  // namespace shell::text
