/*
 * Makes a static X25519 key pair, from random bytes or from a stored secret, and derives the
 * public key from the secret so that the two halves match. A bad stored secret gives an empty
 * result, while failure to generate one panics.
 */
#include "show_link/rendezvous/noise/identity.hpp"

#include <algorithm>
#include <string>

#include "base/panic.hpp"
#include "show_link/crypto/random.hpp"
#include "show_link/crypto/x25519.hpp"

namespace show_link::rendezvous::noise {

Identity Identity::generate() {
  crypto::Key secret{};
  if (const auto drawn = crypto::random_bytes(secret); !drawn)
    base::panic("os random source failed: " + drawn.error().message());
  auto identity = from_secret(secret);
  if (!identity) base::panic("X25519 refused a random secret");
  return *identity;
}

std::optional<Identity> Identity::from_secret(std::span<const std::uint8_t> secret) {
  // Checked before the copy, which would otherwise overrun the fixed-size key or leave part of it
  // unfilled.
  if (secret.size() != crypto::kKeySize) return std::nullopt;
  Identity identity;
  std::copy(secret.begin(), secret.end(), identity.secret.begin());
  const auto public_key = crypto::x25519_public(identity.secret);
  if (!public_key) return std::nullopt;
  identity.public_key = *public_key;
  return identity;
}

}  // namespace show_link::rendezvous::noise
