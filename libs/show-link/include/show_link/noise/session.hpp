#pragma once
// The studio's side of a show link connection after its Noise handshake: one
// sealed message per frame, in each direction.
//
// The handshake (`client_handshake`) runs XX when no key is pinned for the
// Stage machine and IK against the pinned key otherwise. Its first frame is
// the mode byte (1 for XX, 2 for IK) and the first handshake message; the
// prologue is "stagelink-v1" followed by the mode byte, so a Stage machine
// that answers with the other pattern fails the handshake. The studio's
// handshake payloads are empty; the Stage's are read and dropped.
//
// A session is owned by one thread, which both seals and opens.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "show_link/crypto/key.hpp"
#include "show_link/msg/msg.hpp"
#include "show_link/net/stream.hpp"
#include "show_link/noise/cipher_state.hpp"
#include "show_link/noise/handshake_state.hpp"
#include "show_link/noise/link_error.hpp"

namespace show_link::noise {

inline constexpr std::uint8_t kModeXX = 1;
inline constexpr std::uint8_t kModeIK = 2;
inline constexpr std::string_view kPrologueStem = "stagelink-v1";
// The longest plaintext of one sealed frame: the frame's 65535 bytes less the tag.
inline constexpr std::size_t kMaxPlaintext = 65519;

// "stagelink-v1" followed by the mode byte.
std::vector<std::uint8_t> prologue(std::uint8_t mode);

class Session {
 public:
  // The last step of the handshake: the peer's static key and the transport
  // states. Fails with "no remote key" when the handshake learned no key.
  static std::expected<Session, LinkError> finish(const HandshakeState& handshake, bool fresh);

  // The peer's static public key, learned (XX) or confirmed (IK).
  const crypto::Key& remote() const { return remote_; }
  // True when the handshake ran XX: the peer's key was not pinned before.
  bool fresh() const { return fresh_; }

  // The payload of one frame: the message's compact JSON sealed, or a
  // keep-alive (16 bytes) for none. A text over 65519 bytes fails with
  // "message too large" and uses no nonce.
  std::expected<std::vector<std::uint8_t>, LinkError> seal(const std::optional<msg::Msg>& message);
  // A failed authentication is an error; a keep-alive, a plaintext that is
  // no message, and a message of an unknown kind give none.
  std::expected<std::optional<msg::Msg>, LinkError> open(std::span<const std::uint8_t> payload);

 private:
  Session(const crypto::Key& remote, HandshakeState::Transport transport, bool fresh)
      : remote_(remote), send_(transport.send), receive_(transport.receive), fresh_(fresh) {}

  crypto::Key remote_{};
  CipherState send_{};
  CipherState receive_{};
  bool fresh_ = false;
};

// Runs the studio's handshake over `stream` with the studio's identity
// secret, against `pinned` when a key is pinned. It sets no time-outs: the
// caller sets them first. On failure the stream is left as it is.
std::expected<Session, LinkError> client_handshake(net::Stream& stream, const crypto::Key& secret,
                                                   const std::optional<crypto::Key>& pinned);

}  // namespace show_link::noise
