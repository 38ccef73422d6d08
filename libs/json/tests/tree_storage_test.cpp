// Parsed trees take their storage from a block arena that lives as long as
// any part of the tree: parts moved out, grown, copied, or freed on another
// thread stay valid, and nothing is left behind (the sanitizer build checks
// both).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include "json/parse.hpp"
#include "json/write.hpp"

namespace {

json::Value parsed(const std::string& text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? std::move(*value) : json::Value();
}

constexpr const char* kDocument = R"({"list":[1,[2,3],{"deep":["a string longer than the small-string buffer"]}],"x":{"y":[4]}})";

TEST(TreeStorage, PartsOutliveTheDocumentTheyCameFrom) {
  json::Value part;
  {
    json::Value document = parsed(kDocument);
    part = std::move(*document.if_object()->find("list"));
  }
  EXPECT_EQ(json::to_text(part), R"([1,[2,3],{"deep":["a string longer than the small-string buffer"]}])");
}

TEST(TreeStorage, ParsedContainersGrowAndShrinkLikeAnyOther) {
  json::Value document = parsed(kDocument);
  json::Object& root = *document.if_object();
  json::Array& list = *root.find("list")->if_array();
  for (int i = 0; i < 100; ++i) list.push_back(i);
  list.erase(list.begin(), list.begin() + 3);
  list.shrink_to_fit();
  EXPECT_EQ(list.size(), 100u);
  root.set("new", json::Array{1, 2});
  *root.find("x") = json::Object();
  EXPECT_EQ(json::to_text(document), "{\"list\":[" + [] {
    std::string items;
    for (int i = 0; i < 100; ++i) items += (i ? "," : "") + std::to_string(i);
    return items;
  }() + R"(],"x":{},"new":[1,2]})");
}

TEST(TreeStorage, ACopyIsIndependentOfTheOriginal) {
  json::Value copy;
  {
    const json::Value document = parsed(kDocument);
    copy = document;
    EXPECT_EQ(copy, document);
  }
  EXPECT_EQ(json::to_text(copy), json::to_text(parsed(kDocument)));
}

TEST(TreeStorage, PartsMayBeFreedOnAnotherThread) {
  json::Value document = parsed(kDocument);
  json::Value part = std::move(*document.if_object()->find("x"));
  std::thread other([moved = std::move(part)]() mutable { moved = json::Value(); });
  document = json::Value();
  other.join();
}

TEST(TreeStorage, TreesFromSeveralParsesMix) {
  json::Value first = parsed(kDocument);
  json::Value second = parsed("[[5,6],[7]]");
  std::swap(*first.if_object()->find("list"), second);
  first.if_object()->find("x")->if_object()->set("z", std::move(second));
  second = parsed("[]");
  EXPECT_EQ(json::to_text(first),
            R"({"list":[[5,6],[7]],"x":{"y":[4],"z":[1,[2,3],{"deep":["a string longer than the small-string buffer"]}]}})");
}

TEST(TreeStorage, AFailedParseLeavesNothingBehind) {
  for (const char* text : {R"({"a":[1,2,{"b":[3]}],"c":[)", R"([[1],[2],{"a":1,"a":2}])"}) {
    const auto value = json::parse(text, {json::KeyOrder::Document, json::DuplicateKeys::Error});
    EXPECT_FALSE(value) << text;
  }
}

// The containers of one parse lie side by side in a few large blocks, not
// scattered over the heap one allocation each.
TEST(TreeStorage, OneParsesContainersAreAdjacent) {
  const json::Value document = parsed("[[1],[2],[3],[4]]");
  const json::Array& rows = *document.if_array();
  const auto address = [&](std::size_t i) { return reinterpret_cast<std::uintptr_t>(rows[i].if_array()->data()); };
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_GT(address(i), address(i - 1));
    EXPECT_LE(address(i) - address(i - 1), 64u) << i;
  }
}

}  // namespace
