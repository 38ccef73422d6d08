#pragma once
// A JSON text the test wrote, parsed with its repeated keys kept (as the
// router keeps them inside record arguments); a text that does not parse
// fails the test.
#include <gtest/gtest.h>

#include <string_view>

#include "json/parse.hpp"

namespace stagerules_test {

inline json::Value parse(std::string_view text) {
  auto value = json::parse(text, json::kBufferedTree);
  EXPECT_TRUE(value) << text;
  return value ? std::move(*value) : json::Value();
}

}  // namespace stagerules_test
