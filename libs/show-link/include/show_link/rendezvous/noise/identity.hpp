#pragma once
// The studio's long-term show link identity: an X25519 key pair. Only the
// secret is ever stored; the public half is derived from it on every start.
#include <cstdint>
#include <optional>
#include <span>

#include "show_link/crypto/key.hpp"

namespace show_link::rendezvous::noise {

struct Identity {
  crypto::Key secret{};
  crypto::Key public_key{};

  // A fresh key pair from the system's random source. When that source
  // fails it does not return: it panics with a text beginning "os random source".
  static Identity generate();
  // The identity whose secret `secret` is; none unless it is 32 bytes.
  static std::optional<Identity> from_secret(std::span<const std::uint8_t> secret);

  friend bool operator==(const Identity&, const Identity&) = default;
};

}  // namespace show_link::rendezvous::noise
