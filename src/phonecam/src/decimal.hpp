#pragma once
// Frame sizes as the receiver's query and the frame command's headers give them.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace phonecam {

// All of `text` as an unsigned decimal number that fits T.
template <typename T>
std::optional<T> decimal(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A side in pixels: an unsigned 32-bit decimal number, one leading "+" allowed.
inline std::optional<std::uint32_t> side(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  if (text->starts_with('+')) text->remove_prefix(1);
  return decimal<std::uint32_t>(*text);
}

}  // namespace phonecam
