#include "base/base64.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

std::string encode(std::string_view text) {
  return base::base64_encode({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(encode(in), out) << in;
}

TEST(Base64, UsesTheStandardAlphabetForHighBits) {
  const std::uint8_t bytes[] = {0xfb, 0xff, 0xbf};
  EXPECT_EQ(base::base64_encode(bytes), "+/+/");
}

}  // namespace
