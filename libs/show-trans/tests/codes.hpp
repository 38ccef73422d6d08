#pragma once
// Frame codes written out by hand for the tests.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace show_trans_test {

// Bytes of a frame code; `+` puts codes back to back.
struct Code {
  std::vector<std::uint8_t> bytes;

  Code() = default;
  // Pixels as words, bytes R, G, B, A from the low end.
  Code(std::initializer_list<std::uint32_t> pixels) {
    for (std::uint32_t p : pixels) add(p);
  }
  Code(std::size_t count, std::uint32_t pixel) {
    for (std::size_t i = 0; i < count; ++i) add(pixel);
  }
  void add(std::uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
  }
  Code cut(std::size_t count) const {
    Code c = *this;
    c.bytes.resize(c.bytes.size() - count);
    return c;
  }
  friend Code operator+(Code a, const Code& b) {
    a.bytes.insert(a.bytes.end(), b.bytes.begin(), b.bytes.end());
    return a;
  }
};

// A run's head: skip, then the count with bit 15 for a fill.
inline Code head(std::uint32_t skip, std::uint32_t count, bool fill = false) {
  Code c;
  c.bytes = {static_cast<std::uint8_t>(skip), static_cast<std::uint8_t>(skip >> 8), static_cast<std::uint8_t>(count),
             static_cast<std::uint8_t>((count >> 8) | (fill ? 0x80 : 0))};
  return c;
}

inline std::vector<std::uint8_t> pixels_of(const std::vector<std::uint32_t>& words) {
  std::vector<std::uint8_t> out(words.size() * 4);
  if (!words.empty()) std::memcpy(out.data(), words.data(), out.size());
  return out;
}

}  // namespace show_trans_test
