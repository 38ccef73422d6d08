#pragma once
// Keys and addresses as the tests write and compare them.
#include <cstdint>
#include <string>
#include <vector>

#include "show_link/crypto/key.hpp"
#include "show_link/net/address.hpp"

namespace stagelink_test {

// A key of `fill` in every byte.
inline show_link::crypto::Key key(std::uint8_t fill) {
  show_link::crypto::Key k{};
  k.fill(fill);
  return k;
}

inline std::vector<std::string> texts(const std::vector<show_link::net::Address>& list) {
  std::vector<std::string> out;
  for (const auto& a : list) out.push_back(a.to_string());
  return out;
}

}  // namespace stagelink_test
