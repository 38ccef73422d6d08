// Text of the value tree: thirteen bytes in place, longer text in tree
// storage, both read as a std::string_view ending with a NUL byte.
#include "json/string.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "json/parse.hpp"
#include "json/value.hpp"
#include "json/write.hpp"

namespace {

// Lengths around the in-place limit, and the short copy's word sizes.
const std::vector<std::size_t> kLengths{0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 13, 14, 15, 16, 64, 1000};

std::string text_of(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}

TEST(String, HoldsEveryLengthWithItsNulByte) {
  for (const std::size_t n : kLengths) {
    const std::string expected = text_of(n);
    const json::String text(expected);
    EXPECT_EQ(text.size(), n);
    EXPECT_EQ(text.view(), expected);
    EXPECT_EQ(std::strlen(text.c_str()), n) << n;
    EXPECT_EQ(std::string(text), expected);
  }
}

// Strings read in place are made in one piece where the text around them
// allows it: at the start of the text, near its end and everywhere between,
// each reads as its text with its NUL byte.
TEST(String, ParsedStringsOfEveryLengthReadTheSameWhereverTheTextEnds) {
  for (const std::size_t n : kLengths) {
    const std::string expected = text_of(n);
    for (const std::string& document : {"\"" + expected + "\"", "[\"" + expected + "\"]", "[1,\"" + expected + "\",2]"}) {
      for (std::size_t tail = 0; tail <= 16; ++tail) {
        const std::string text = document + std::string(tail, ' ');
        const auto parsed = json::parse(text);
        ASSERT_TRUE(parsed) << text;
        const json::Value& value = parsed->if_array() ? (*parsed->if_array())[parsed->if_array()->size() == 1 ? 0 : 1] : *parsed;
        ASSERT_TRUE(value.if_string()) << text;
        EXPECT_EQ(value.if_string()->view(), expected) << text;
        EXPECT_EQ(std::strlen(value.if_string()->c_str()), n) << text;
        EXPECT_EQ(json::Value(expected), value) << text;
      }
    }
  }
}

TEST(String, CopiesMovesAndAssignmentsKeepTheirOwnText) {
  for (const std::size_t a : kLengths) {
    for (const std::size_t b : {std::size_t{3}, std::size_t{40}}) {
      json::String first(text_of(a));
      json::String second(std::string(b, 'z'));
      json::String copy = first;
      first = second;  // replaces text of either form with the other
      EXPECT_EQ(first.view(), std::string(b, 'z'));
      EXPECT_EQ(copy.view(), text_of(a));
      json::String moved = std::move(copy);
      EXPECT_EQ(moved.view(), text_of(a));
      EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from text is empty
      moved = std::move(second);
      EXPECT_EQ(moved.view(), std::string(b, 'z'));
      moved = moved;  // NOLINT: self-assignment keeps the text
      EXPECT_EQ(moved.view(), std::string(b, 'z'));
    }
  }
}

TEST(String, ComparesAndPrintsAsItsText) {
  const json::String key("middle");
  EXPECT_TRUE(key == "middle");
  EXPECT_TRUE("middle" == key);
  EXPECT_TRUE(key == std::string("middle"));
  EXPECT_FALSE(key == "middl");
  EXPECT_LT(key, "n");
  EXPECT_GT(key, json::String("a longer key that lives apart"));
  EXPECT_EQ(fmt::format("[{:>8}]", key), "[  middle]");
  std::ostringstream out;
  out << key;
  EXPECT_EQ(out.str(), "middle");
  EXPECT_EQ(key.substr(1, 3), "idd");
  EXPECT_TRUE(key.starts_with("mid") && key.ends_with('e') && key.contains("ddl"));
}

TEST(String, ATreesTextChangesInPlace) {
  json::Value document = *json::parse(R"({"name":"short","path":"a path far longer than thirteen bytes"})");
  json::Object& object = *document.if_object();
  *object.find("name")->if_string() = "now a much longer name than before";
  *object.find("path")->if_string() = "tiny";
  EXPECT_EQ(json::to_text(document), R"({"name":"now a much longer name than before","path":"tiny"})");
}

}  // namespace
