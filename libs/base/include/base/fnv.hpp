#pragma once
// The 64-bit FNV-1a hash: a fixed, seedless spread of a text's bytes, for
// choices that must come out the same on every run and every machine.
#include <cstdint>
#include <string_view>

namespace base {

inline constexpr std::uint64_t fnv1a64(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace base
