#pragma once
// ChaCha20-Poly1305 (RFC 8439) through OpenSSL, with Noise's nonce form.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "show_link/crypto/key.hpp"

namespace show_link::crypto {

inline constexpr std::size_t kTagSize = 16;
using Nonce = std::array<std::uint8_t, 12>;

// Noise's nonce for the 64-bit value `n`: four zero bytes, then `n` in
// little-endian order. The link's cipher states count with it; the stage
// sound's datagrams carry their own value.
Nonce noise_nonce(std::uint64_t n);

// The ciphertext of `plaintext` followed by its 16-byte tag.
std::expected<std::vector<std::uint8_t>, std::string> seal(const Key& key, const Nonce& nonce,
                                                           std::span<const std::uint8_t> ad,
                                                           std::span<const std::uint8_t> plaintext);
// The plaintext, or an error when the tag does not authenticate (or there is
// no whole tag). The error names no key or byte of the input.
std::expected<std::vector<std::uint8_t>, std::string> open(const Key& key, const Nonce& nonce,
                                                           std::span<const std::uint8_t> ad,
                                                           std::span<const std::uint8_t> ciphertext);

// The same into a buffer of the caller's: `out` holds at least the plaintext
// and its tag (`seal_into`) or the ciphertext without its tag (`open_into`).
// They give the number of bytes written.
std::expected<std::size_t, std::string> seal_into(const Key& key, const Nonce& nonce, std::span<const std::uint8_t> ad,
                                                  std::span<const std::uint8_t> plaintext, std::span<std::uint8_t> out);
std::expected<std::size_t, std::string> open_into(const Key& key, const Nonce& nonce, std::span<const std::uint8_t> ad,
                                                  std::span<const std::uint8_t> ciphertext, std::span<std::uint8_t> out);

inline auto seal(const Key& key, std::uint64_t n, std::span<const std::uint8_t> ad,
                 std::span<const std::uint8_t> plaintext) {
  return seal(key, noise_nonce(n), ad, plaintext);
}
inline auto open(const Key& key, std::uint64_t n, std::span<const std::uint8_t> ad,
                 std::span<const std::uint8_t> ciphertext) {
  return open(key, noise_nonce(n), ad, ciphertext);
}

}  // namespace show_link::crypto
