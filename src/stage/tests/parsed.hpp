#pragma once
// A JSON text the test wrote, parsed; a text that does not parse fails the test.
#include <gtest/gtest.h>

#include <string_view>

#include "json/parse.hpp"

namespace stage_test {

inline json::Value parse(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? std::move(*value) : json::Value{};
}

}  // namespace stage_test
