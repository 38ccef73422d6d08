#pragma once
// BLAKE2s-256 (RFC 7693), its HMAC, and the HKDF of the Noise framework, all
// through OpenSSL. They cannot fail on any input: a library without BLAKE2s
// is a broken installation, and panics.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "show_link/crypto/key.hpp"

namespace show_link::crypto {

inline constexpr std::size_t kHashSize = 32;
inline constexpr std::size_t kBlockSize = 64;
using Digest = Key;

Digest blake2s(std::span<const std::uint8_t> data);
// The hash of `a` followed by `b`, without joining them first.
Digest blake2s(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

Digest hmac_blake2s(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);

// Noise's HKDF: two or three 32-byte outputs from a chaining key and input
// key material (zero to 32 bytes in Noise's use, any length here).
std::array<Digest, 2> hkdf2(const Digest& chaining_key, std::span<const std::uint8_t> input);
std::array<Digest, 3> hkdf3(const Digest& chaining_key, std::span<const std::uint8_t> input);

}  // namespace show_link::crypto
