/*
 * Converts between hexadecimal text, bytes and keys, so that tests can state their values as
 * readable strings.
 */
#pragma once
// Bytes written as hexadecimal text in the tests' tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "show_link/crypto/key.hpp"

namespace show_link::testing {

inline std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  // Setting bit 0x20 lowers capitals, so F and f both give 15. Characters are not checked, and an
  // odd last digit is ignored.
  const auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(digit(hex[i]) << 4 | digit(hex[i + 1])));
  return out;
}

inline std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const auto b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

inline crypto::Key key_from_hex(std::string_view hex) {
  const auto bytes = from_hex(hex);
  // A wrong length fails the test without stopping it; the bounded copy below then leaves missing
  // bytes zero.
  EXPECT_EQ(bytes.size(), crypto::kKeySize) << hex;
  crypto::Key key{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), key.size()), key.begin());
  return key;
}

inline std::span<const std::uint8_t> text_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace show_link::testing
