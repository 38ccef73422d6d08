#pragma once
// For known-answer tests only: sets the ephemeral key that a handshake would
// otherwise draw at random, so that published test vectors can be replayed.
// A live handshake never calls this.
#include "show_link/crypto/key.hpp"
#include "show_link/noise/handshake_state.hpp"

namespace show_link::noise {

struct KnownAnswerHook {
  // False when X25519 refuses the secret.
  static bool set_ephemeral(HandshakeState& state, const crypto::Key& secret);
};

}  // namespace show_link::noise
