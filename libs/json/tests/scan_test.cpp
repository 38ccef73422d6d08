// The parser's byte scans: the 16-byte vector scans stop exactly where the
// portable loops do, and strings read through them keep their errors and
// positions wherever the offending byte falls in a block.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <random>
#include <string>

#include "json/scan.hpp"
#include "json/parse.hpp"

namespace {

// Both scans from every start offset of `text`, against the portable loops.
void expect_scans_agree(const std::string& text) {
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p <= end; ++p) {
    ASSERT_EQ(json::scan::plain_run(p, end), json::scan::plain_run_portable(p, end))
        << "plain run from " << (p - text.data()) << " of " << testing::PrintToString(text);
    ASSERT_EQ(json::scan::space_run(p, end), json::scan::space_run_portable(p, end))
        << "space run from " << (p - text.data()) << " of " << testing::PrintToString(text);
  }
}

TEST(Scan, EveryStoppingByteIsFoundAtEveryOffsetOfABlock) {
  // 0x7F and the space are plain; the others end a plain run.
  const std::string bytes = {'"', '\\', '\0', '\x01', '\x1F', '\x20', '\x7F', '\x80', '\xBF', '\xC3', '\xFF'};
  for (const char b : bytes) {
    for (std::size_t at = 0; at < 48; ++at) {
      std::string text(48, 'a');
      text[at] = b;
      const char* end = text.data() + text.size();
      const std::size_t expected = json::scan::is_plain(static_cast<unsigned char>(b)) ? text.size() : at;
      EXPECT_EQ(json::scan::plain_run(text.data(), end) - text.data(), static_cast<std::ptrdiff_t>(expected))
          << "byte " << int(static_cast<unsigned char>(b)) << " at " << at;
      expect_scans_agree(text);
    }
  }
}

TEST(Scan, WhiteSpaceEndsAtEveryOffsetOfABlock) {
  for (const std::string run : {" ", "\n", "\t", "\r", " \r\n\t"}) {
    for (std::size_t length = 0; length < 48; ++length) {
      std::string text;
      while (text.size() < length) text += run;
      text.resize(length);
      for (const char after : {'x', '\v', '\f', '\0', '\xA0'}) {
        const std::string with_end = text + after + "   ";
        const char* end = with_end.data() + with_end.size();
        EXPECT_EQ(json::scan::space_run(with_end.data(), end) - with_end.data(), static_cast<std::ptrdiff_t>(length));
        expect_scans_agree(with_end);
      }
    }
  }
}

TEST(Scan, RandomTextScansAlike) {
  std::mt19937 random(20261217);
  const std::string alphabet = std::string("ab \n\t\r\"\\\x01\x1F\x7F\x80\xC3\xA9\xFF", 15);
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 70, 'a');
    // Mostly plain or mostly space, so that runs cross block edges.
    const char common = round % 2 ? 'a' : ' ';
    for (char& c : text) c = random() % 8 ? common : alphabet[random() % alphabet.size()];
    expect_scans_agree(text);
  }
}

// A string of 40 plain bytes with `insert` at `at`, as a JSON document.
std::string string_with(const std::string& insert, std::size_t at) {
  std::string body(40, 'x');
  body.insert(at, insert);
  return "\"" + body + "\"";
}

TEST(Scan, StringsKeepTheirErrorsWhereverTheByteFalls) {
  for (std::size_t at = 0; at <= 40; ++at) {
    const auto accented = json::parse(string_with("\xC3\xA9", at));
    ASSERT_TRUE(accented) << at;
    EXPECT_EQ(accented->if_string()->size(), 42u);

    // A bad sequence is reported once the string has closed.
    for (const std::string bad : {"\xC3", "\xC3(", "\xE2\x82", "\xFF", "\x80"}) {
      const std::string text = string_with(bad, at);
      const auto result = json::parse(text);
      ASSERT_FALSE(result) << at;
      EXPECT_EQ(result.error().message, fmt::format("invalid unicode code point at line 1 column {}", text.size()));
    }

    const auto control = json::parse(string_with("\x1F", at));
    ASSERT_FALSE(control) << at;
    EXPECT_EQ(control.error().message,
              fmt::format("control character (\\u0000-\\u001F) found while parsing a string at line 1 column {}", at + 2));

    const auto escaped = json::parse(string_with("\\n", at));
    ASSERT_TRUE(escaped) << at;
    EXPECT_EQ(escaped->if_string()->at(at), '\n');
  }
}

}  // namespace
