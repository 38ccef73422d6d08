/*
 * Reads a colour of six hex digits, with or without a leading `#`, into three floats from 0 to 1.
 */
#include <fmt/format.h>

#include <charconv>

#include "player/roomfx/layers.hpp"

namespace player::roomfx {

std::expected<std::optional<Rgb>, std::string> hex(const std::optional<std::string>& text, std::string_view word) {
  if (!text) return std::nullopt;
  std::string_view digits = *text;
  if (digits.starts_with('#')) digits.remove_prefix(1);
  std::uint32_t v = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
  // The length is checked separately because from_chars would accept "fff" in full. "#ff8000"
  // passes and gives 1, about 0.502, and 0.
  if (digits.size() != 6 || error != std::errc() || end != digits.data() + digits.size())
    return std::unexpected(fmt::format("{} color {}", word, digits));
  return Rgb{static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
             static_cast<float>(v & 0xFF) / 255.0f};
}

}  // namespace player::roomfx
