/*
 * One bounds-checked reader assembles the value most significant byte first, and the fixed-width
 * readers pass on its empty result when the span is too short.
 */
#pragma once
// Bounds-checked big-endian reads from a byte span.
#include <cstdint>
#include <optional>
#include <span>

namespace render_text::font {

inline std::optional<std::uint32_t> be(std::span<const unsigned char> b, std::size_t at, std::size_t size) {
  // Checking at first keeps the subtraction from wrapping, and at + size is never formed, so it
  // cannot overflow.
  if (at > b.size() || b.size() - at < size) return std::nullopt;
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < size; ++i) v = (v << 8) | b[at + i];
  return v;
}
inline std::optional<std::uint16_t> u16(std::span<const unsigned char> b, std::size_t at) {
  auto v = be(b, at, 2);
  return v ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(*v)) : std::nullopt;
}
inline std::optional<std::int16_t> s16(std::span<const unsigned char> b, std::size_t at) {
  auto v = u16(b, at);
  // The cast reinterprets the bits: 0xFFFE becomes -2.
  return v ? std::optional<std::int16_t>(static_cast<std::int16_t>(*v)) : std::nullopt;
}
inline std::optional<std::uint32_t> u32(std::span<const unsigned char> b, std::size_t at) { return be(b, at, 4); }

}  // namespace render_text::font
