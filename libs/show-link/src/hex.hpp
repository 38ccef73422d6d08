#pragma once
// Lower-case hexadecimal text of bytes, two digits a byte in byte order.
#include <cstdint>
#include <span>
#include <string>

namespace show_link {

inline std::string lower_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * bytes.size());
  for (const std::uint8_t b : bytes) {
    text.push_back(kDigits[b >> 4]);
    text.push_back(kDigits[b & 0x0F]);
  }
  return text;
}

}  // namespace show_link
