#pragma once
// X25519 (RFC 7748) on raw 32-byte keys, through OpenSSL.
#include <expected>
#include <string>

#include "show_link/crypto/key.hpp"

namespace show_link::crypto {

// The public key of `secret`.
std::expected<Key, std::string> x25519_public(const Key& secret);

// The shared secret of `secret` and `peer_public`. A result OpenSSL refuses,
// the all-zero one of a low-order peer key among them, is an error: a
// handshake must never go on with it.
std::expected<Key, std::string> x25519(const Key& secret, const Key& peer_public);

}  // namespace show_link::crypto
