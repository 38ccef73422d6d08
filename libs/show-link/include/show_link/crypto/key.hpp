#pragma once
// The 32-byte keys of the link's cryptography: X25519 secrets and public keys,
// cipher keys and hash outputs are all this size.
#include <array>
#include <cstddef>
#include <cstdint>

namespace show_link::crypto {

inline constexpr std::size_t kKeySize = 32;
using Key = std::array<std::uint8_t, kKeySize>;

}  // namespace show_link::crypto
