#pragma once
// Fresh bytes from the kernel's entropy source for keys and masks.
#include <sys/random.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace live_captions::ws {

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> random_bytes() {
  std::array<std::uint8_t, N> bytes{};
  std::size_t filled = 0;
  while (filled < N) {
    const ssize_t got = getrandom(bytes.data() + filled, N - filled, 0);
    if (got <= 0) return std::nullopt;
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace live_captions::ws
