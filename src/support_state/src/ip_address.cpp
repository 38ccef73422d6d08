#include "support_state/ip_address.hpp"

#include <charconv>
#include <cstdint>

#include "base/text.hpp"

namespace support_state {
namespace {

using base::is_digit;
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// 1 to `digits` decimal digits without a leading zero, at most `max`.
bool is_decimal(std::string_view text, std::size_t digits, std::uint32_t max) {
  if (text.empty() || text.size() > digits || (text.size() > 1 && text[0] == '0')) return false;
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value <= max;
}

bool is_group(std::string_view text) {
  if (text.empty() || text.size() > 4) return false;
  for (const char c : text)
    if (!is_hex(c)) return false;
  return true;
}

// How many 16-bit groups `text` holds (an IPv4 tail counts two when allowed),
// or -1 when it is not a ":"-separated list of groups. Empty text holds none.
int groups(std::string_view text, bool ipv4_tail) {
  if (text.empty()) return 0;
  int count = 0;
  while (true) {
    const std::size_t colon = text.find(':');
    const std::string_view group = text.substr(0, colon);
    if (colon == std::string_view::npos) {
      if (ipv4_tail && is_ipv4(group)) return count + 2;
      return is_group(group) ? count + 1 : -1;
    }
    if (!is_group(group)) return -1;
    ++count;
    text.remove_prefix(colon + 1);
  }
}

}  // namespace

bool is_ipv4(std::string_view text) {
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = text.find('.');
    if ((part < 3) == (dot == std::string_view::npos)) return false;
    if (!is_decimal(text.substr(0, dot), 3, 255)) return false;
    text.remove_prefix(part < 3 ? dot + 1 : text.size());
  }
  return true;
}

bool is_ipv6(std::string_view text) {
  const std::size_t shorthand = text.find("::");
  if (shorthand == std::string_view::npos) return groups(text, true) == 8;
  const std::string_view head = text.substr(0, shorthand);
  const std::string_view tail = text.substr(shorthand + 2);
  if (tail.find("::") != std::string_view::npos) return false;
  const int before = groups(head, false);
  const int after = groups(tail, true);
  return before >= 0 && after >= 0 && before + after <= 7;
}

bool is_ip_address(std::string_view text) {
  if (is_ipv4(text) || is_ipv6(text)) return true;
  const std::size_t colon = text.rfind(':');
  return colon != std::string_view::npos && is_ipv4(text.substr(0, colon)) &&
         is_decimal(text.substr(colon + 1), 5, 65535);
}

}  // namespace support_state
