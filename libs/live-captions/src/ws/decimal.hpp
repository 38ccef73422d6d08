#pragma once
// Reads the unsigned 16-bit decimals of URLs and status lines.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace live_captions::ws {

// Digits only, at most one leading "+", 0 to 65535.
inline std::optional<std::uint16_t> parse_u16(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint16_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace live_captions::ws
