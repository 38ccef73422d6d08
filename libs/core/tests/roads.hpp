#pragma once
// The three roads a stage record arrives on, and tables of cases over them:
// straight from text (positions, document order, a repeated record key
// refused), a parsed value tree (sorted keys, the last of a repeated key wins,
// no positions) and buffered element content (document order, repeats kept,
// an empty object accepted as a keyword's unit value).
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.hpp"

namespace core_test {

inline constexpr std::array<json::Road, 3> kRoads{json::kTextRoad, json::kTreeRoad, json::kBufferRoad};

// `text` as a value tree with its keys in byte order, as the tree road reads it.
inline json::Value tree(std::string_view text) { return *json::parse(text, json::kSortedTree); }

inline std::string road_name(const json::Road& road) {
  if (road.input == json::Input::Text) return "text";
  return road.rules == json::Rules::Buffer ? "buffer" : "tree";
}

// "ok", or the reading error's message.
template <typename T>
std::string read_as(std::string_view text, const json::Road& road) {
  const auto r = json::read<T>(text, road);
  return r ? std::string("ok") : r.error().message;
}

// One JSON text and what each road makes of it.
struct ErrorRow {
  using Reader = std::string (*)(std::string_view, const json::Road&);
  ErrorRow(Reader read, std::string json, std::string text, std::string tree, std::string buffer = {})
      : read(read), json(std::move(json)), text(std::move(text)), tree(std::move(tree)), buffer(std::move(buffer)) {}

  Reader read;
  std::string json;
  std::string text;    // straight from text: the message with its position
  std::string tree;    // from a parsed value tree
  std::string buffer;  // from buffered content; empty: as from the tree
};

inline void expect_outcomes(const std::vector<ErrorRow>& rows) {
  for (const ErrorRow& row : rows) {
    EXPECT_EQ(row.read(row.json, json::kTextRoad), row.text) << row.json;
    EXPECT_EQ(row.read(row.json, json::kTreeRoad), row.tree) << row.json;
    EXPECT_EQ(row.read(row.json, json::kBufferRoad), row.buffer.empty() ? row.tree : row.buffer) << row.json;
  }
}

// A keyword of set `E` read along `road`: its position, or the reading error.
template <typename E>
std::string keyword_position(std::string_view text, const json::Road& road) {
  const auto e = json::read<E>(text, road);
  return e ? std::to_string(static_cast<int>(*e)) : e.error().message;
}

// One keyword text and what it reads as.
struct KeywordRow {
  std::string (*read)(std::string_view, const json::Road&);
  std::string json;
  std::string want;
};

inline void expect_keywords(const std::vector<KeywordRow>& rows, const json::Road& road) {
  for (const KeywordRow& row : rows)
    EXPECT_EQ(row.read(row.json, road), row.want) << row.json << " on the " << road_name(road) << " road";
}

// One JSON text that reads the same on every road: the default record with
// `change` applied.
template <typename T>
struct ValueRow {
  std::string json;
  std::function<void(T&)> change;
};

template <typename T>
void expect_values(const std::vector<ValueRow<T>>& rows) {
  for (const ValueRow<T>& row : rows) {
    T want{};
    row.change(want);
    for (const json::Road& road : kRoads) {
      const auto r = json::read<T>(row.json, road);
      ASSERT_TRUE(r) << row.json << " on the " << road_name(road) << " road: " << r.error().message;
      EXPECT_EQ(*r, want) << row.json << " on the " << road_name(road) << " road";
    }
  }
}

// "{}" and "[]" give `want` on every road, and so does the type's own default.
template <typename T>
void expect_defaults(const T& want) {
  EXPECT_EQ(T{}, want);
  for (const char* text : {"{}", "[]"})
    for (const json::Road& road : kRoads) {
      const auto r = json::read<T>(text, road);
      ASSERT_TRUE(r) << text << " on the " << road_name(road) << " road: " << r.error().message;
      EXPECT_EQ(*r, want) << text << " on the " << road_name(road) << " road";
    }
}

// " at line 1 column {column}": where a one-line text fails.
inline std::string at(int column) { return " at line 1 column " + std::to_string(column); }

// `array`, a one-line array form holding all `keys` values of a record, with
// one value more: what each road makes of it.
inline ErrorRow one_value_too_many(ErrorRow::Reader read, const std::string& array, std::size_t keys) {
  const std::string length = std::to_string(keys + 1);
  return {read, array.substr(0, array.size() - 1) + ", 0]",
          "trailing characters" + at(static_cast<int>(array.size()) + 2),
          "invalid length " + length + ", expected fewer elements in array",
          "invalid length " + length + ", expected " + std::to_string(keys) + " elements in sequence"};
}

// The keys of a written object, in the order written.
inline std::vector<std::string> keys_of(const json::Value& value) {
  std::vector<std::string> keys;
  for (const json::Member& m : *value.if_object()) keys.push_back(m.key);
  return keys;
}

// `record` written into a value tree, in declaration and in byte order, reads
// back equal on the value road.
template <typename T>
void expect_reads_back(const T& record) {
  for (const json::KeyOrder order : {json::KeyOrder::Document, json::KeyOrder::Ascending}) {
    const json::Value written = json::to_value(record, order);
    const auto back = json::read<T>(written);
    ASSERT_TRUE(back) << back.error().message << " from " << json::to_text(written);
    EXPECT_EQ(*back, record) << json::to_text(written);
  }
}

}  // namespace core_test
