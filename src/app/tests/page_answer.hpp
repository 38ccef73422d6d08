#pragma once
// Reading a page script's answer: its keys come back in no fixed order, so
// both sides of a comparison are written with their keys sorted.
#include <initializer_list>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "json/path.hpp"

namespace app_test {

inline std::string sorted(std::string_view text) {
  const auto value = json::parse(text, json::kSortedTree);
  return value ? json::to_text(*value) : "unreadable: " + std::string(text);
}

// The value at `path`, sorted, or "absent".
inline std::string at(const json::Value& value, std::initializer_list<std::string_view> path) {
  const json::Value* found = json::find(value, path);
  return found ? sorted(json::to_text(*found)) : "absent";
}

}  // namespace app_test
