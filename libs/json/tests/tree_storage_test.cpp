// Parsed trees take their storage from a block arena that lives as long as
// any part of the tree: parts moved out, grown, copied, or freed on another
// thread stay valid, and nothing is left behind (the sanitizer build checks
// both).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "json/parse.hpp"
#include "json/read.hpp"
#include "records.hpp"
#include "json/write.hpp"

namespace {

json::Value parsed_with(const std::string& text, json::ParseOptions options) {
  auto value = json::parse(text, options);
  EXPECT_TRUE(value) << text;
  return value ? std::move(*value) : json::Value();
}

json::Value parsed(const std::string& text) { return parsed_with(text, {}); }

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

// A container left as parsed gives back all its pieces at once; these
// cases change trees in every way that could make that count wrong (a
// count too high frees blocks still in use, which the address sanitizer
// reports; too low leaks them, which the leak checker reports).
constexpr const char* kLong = "text long enough to live in tree storage";

std::string repeated_keys_document() {
  const std::string text = std::string("\"") + kLong + "\"";
  return R"({"a":{"x":[)" + text + R"(,{"y":)" + text + R"(}]},"b":[1,2],"a":[)" + text + R"(,[[]]],")" + kLong +
         R"(":{"c":)" + text + R"(},"b":)" + text + "}";
}

TEST(TreeStorage, DroppedRepeatsAreCountedOut) {
  const std::string text = repeated_keys_document();
  const struct {
    json::ParseOptions options;
    json::Kind first_a;  // the array when the last value wins, the object when repeats are kept
  } cases[] = {{{}, json::Kind::Array}, {json::kSortedTree, json::Kind::Array}, {json::kBufferedTree, json::Kind::Object}};
  for (const auto& c : cases) {
    json::Value document = parsed_with(text, c.options);
    json::Value part = std::move(*document.if_object()->find("a"));
    const std::string whole = json::to_text(document);
    document = json::Value();
    EXPECT_EQ(part.kind(), c.first_a) << json::to_text(part);
    EXPECT_NE(whole.find(kLong), std::string::npos);
  }
}

TEST(TreeStorage, ChangedSubtreesGiveBackWhatTheyStillHold) {
  const std::string text = std::string(R"({"deep":{"list":[")") + kLong + R"(",[1,{"k":")" + kLong +
                           R"("}]],"keep":{"z":")" + kLong + R"("}}})";
  using Change = void (*)(json::Value&);
  const std::vector<Change> changes{
      [](json::Value& root) {  // a long text replaced by another deep inside
        *root.if_object()->find("deep")->if_object()->find("list")->if_array()->front().if_string() = std::string(kLong) + "!";
      },
      [](json::Value& root) {  // an inner array regrown from the heap
        json::Array& list = *root.if_object()->find("deep")->if_object()->find("list")->if_array();
        for (int i = 0; i < 50; ++i) list.push_back(std::string(kLong));
      },
      [](json::Value& root) {  // an untouched subtree copied, the copy kept beside it
        json::Object& deep = *root.if_object()->find("deep")->if_object();
        json::Value copy = *std::as_const(deep).find("keep");
        deep.set("copy", std::move(copy));
      },
      [](json::Value& root) {  // members erased and the object sorted differently
        json::Object& deep = *root.if_object()->find("deep")->if_object();
        deep.set("keep", json::Value());
        deep.append("list", json::Array{});
      },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    json::Value document = parsed(text);
    json::Value untouched = parsed(text);
    changes[i](document);
    EXPECT_NE(json::to_text(document), json::to_text(untouched)) << i;
    json::Value keep = std::move(*untouched.if_object()->find("deep")->if_object()->find("keep"));
    document = json::Value();
    untouched = json::Value();
    EXPECT_EQ(json::to_text(keep), std::string(R"({"z":")") + kLong + R"("})") << i;
  }
}

TEST(TreeStorage, RecordsHoldTheTreesTheyCaptured) {
  // Objects kept inside records come from the reading's own arena, skipped
  // ones are built and dropped; both go without a trace.
  const std::string face = std::string(R"({"b":[")") + kLong + R"("],"a":{"d":1,"c":[[],{}]},"b":3})";
  for (const json::Road& road : {json::kTextRoad, json::kSceneTextRoad, json::kTreeRoad}) {
    const auto model = json::read<fixture::Element>(std::string(R"({"type":"model","face":)") + face + "}", road);
    ASSERT_TRUE(model) << model.error().message;
    EXPECT_EQ(std::get<fixture::Model>(*model).face->size(), 2u);
    const auto widget = json::read<fixture::Widget>(std::string(R"({"id":"w","more":)") + face + R"(,"z":1})", road);
    ASSERT_TRUE(widget) << widget.error().message;
    EXPECT_TRUE(widget->extra.contains("more"));
    const auto settings = json::read<fixture::Settings>(std::string(R"({"unknown":)") + face + R"(,"output":false})", road);
    ASSERT_TRUE(settings) << settings.error().message;
    EXPECT_FALSE(settings->output);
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
