#pragma once
// JSON written into tests as text, and answers compared as compact text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/json.hpp"

namespace help_fix::testing {

// The parsed text; null, and a failed expectation, when it is not JSON.
inline json::Value doc(std::string_view text) {
  auto parsed = json::parse(text);
  EXPECT_TRUE(parsed) << text;
  return parsed ? std::move(*parsed) : json::Value();
}

inline std::string text(const json::Value& value) { return json::to_text(value); }

}  // namespace help_fix::testing
