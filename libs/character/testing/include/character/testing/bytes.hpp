#pragma once
// Little-endian byte building for the test writers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace character::testing {

using Bytes = std::vector<std::byte>;

template <typename... T>
void put(Bytes& out, T... values) {
  const auto one = [&](auto value) {
    const std::size_t at = out.size();
    out.resize(at + sizeof(value));
    std::memcpy(out.data() + at, &value, sizeof(value));
  };
  (one(values), ...);
}

inline void put_text(Bytes& out, std::string_view text) {
  for (char c : text) out.push_back(static_cast<std::byte>(c));
}

inline void put_bytes(Bytes& out, std::span<const std::byte> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Each value's low bytes as one plane, then its high bytes as another.
inline void put_planes(Bytes& out, std::span<const std::int16_t> values) {
  for (std::int16_t v : values) put(out, static_cast<std::uint8_t>(v & 0xFF));
  for (std::int16_t v : values) put(out, static_cast<std::uint8_t>((static_cast<std::uint16_t>(v) >> 8) & 0xFF));
}

inline Bytes bytes_of(std::string_view text) {
  Bytes out;
  put_text(out, text);
  return out;
}

}  // namespace character::testing
