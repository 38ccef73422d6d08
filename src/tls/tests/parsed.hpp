#pragma once
// A JSON text the test wrote, parsed; a text that does not parse fails the test.
#include <gtest/gtest.h>

#include <string>

#include "json/parse.hpp"

namespace tls_test {

inline json::Value parsed(const std::string& text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? *value : json::Value();
}

}  // namespace tls_test
