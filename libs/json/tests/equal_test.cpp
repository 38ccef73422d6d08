// JSON equality of documents: key order ignored, array order and number forms kept.
#include <gtest/gtest.h>

#include <cstdint>

#include "json/equal.hpp"
#include "json/parse.hpp"

namespace {

json::Value parsed(const char* text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : json::Value();
}

TEST(EqualDocuments, ComparesAsJsonNotAsStored) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  for (const Case& c : {
           Case{R"({"a": 1, "b": [1, 2]})", R"({"b": [1, 2], "a": 1})", true},
           Case{R"({"a": {"x": null, "y": true}})", R"({"a": {"y": true, "x": null}})", true},
           Case{"[1, 2]", "[2, 1]", false},
           Case{"[1, 2]", "[1, 2, 3]", false},
           Case{"1080", "1080.0", false},
           Case{"0", "-0.0", false},
           Case{"1.5", "1.50", true},
           Case{"-3", "-3", true},
           Case{R"({"a": 1})", R"({"a": 1, "b": 1})", false},
           Case{R"({"a": 1, "b": 2})", R"({"a": 1, "c": 2})", false},
           Case{R"({"a": "1"})", R"({"a": 1})", false},
           Case{"null", "false", false},
           Case{R"({})", "[]", false},
       }) {
    EXPECT_EQ(json::equal_documents(parsed(c.a), parsed(c.b)), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(json::equal_documents(parsed(c.b), parsed(c.a)), c.equal) << c.b << " vs " << c.a;
  }
}

TEST(EqualDocuments, IntegersEqualByValueWhateverTheyWereReadAs) {
  json::Object as_signed;
  as_signed.set("n", json::Value(std::int64_t{-7}));
  EXPECT_TRUE(json::equal_documents(json::Value(std::move(as_signed)), parsed(R"({"n": -7})")));
  EXPECT_TRUE(json::equal_documents(json::Value(std::uint64_t{42}), json::Value(std::int64_t{42})));
  EXPECT_FALSE(json::equal_documents(json::Value(std::uint64_t{18446744073709551615u}), json::Value(std::int64_t{-1})));
  EXPECT_FALSE(json::equal_documents(json::Value(std::int64_t{42}), json::Value(42.0)));
}

TEST(EqualDocuments, RepeatedKeysMustRepeatAlike) {
  const json::ParseOptions keep{json::KeyOrder::Document, json::DuplicateKeys::Keep};
  const auto twice = json::parse(R"({"k": 1, "j": 0, "k": 2})", keep);
  const auto moved = json::parse(R"({"j": 0, "k": 1, "k": 2})", keep);
  const auto swapped = json::parse(R"({"k": 2, "j": 0, "k": 1})", keep);
  ASSERT_TRUE(twice && moved && swapped);
  EXPECT_TRUE(json::equal_documents(*twice, *moved));
  EXPECT_FALSE(json::equal_documents(*twice, *swapped));
  // The stored trees differ though the documents are equal.
  EXPECT_FALSE(*twice == *moved);
}

}  // namespace
