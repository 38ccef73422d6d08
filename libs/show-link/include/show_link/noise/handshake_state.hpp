#pragma once
// Noise's HandshakeState for the two patterns the link runs,
// "Noise_XX_25519_ChaChaPoly_BLAKE2s" and "Noise_IK_25519_ChaChaPoly_BLAKE2s",
// in either role. The studio is always the initiator; the responder serves
// the test Stage machine and the known-answer tests.
//
//   auto hs = HandshakeState::start({Pattern::XX, Role::Initiator, secret, {}, prologue});
//   auto m1 = hs->write_message({});   // -> e
//   auto p2 = hs->read_message(m2);    // <- e, ee, s, es
//   auto m3 = hs->write_message({});   // -> s, se
//   auto [send, receive] = *hs->split();
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "show_link/crypto/key.hpp"
#include "show_link/noise/cipher_state.hpp"
#include "show_link/noise/symmetric_state.hpp"

namespace show_link::noise {

enum class Pattern : std::uint8_t { XX, IK };
enum class Role : std::uint8_t { Initiator, Responder };

std::string_view protocol_name(Pattern pattern);

// The largest Noise message; handshake messages and their payloads must fit it.
inline constexpr std::size_t kMaxMessage = 65535;

struct HandshakeOptions {
  Pattern pattern = Pattern::XX;
  Role role = Role::Initiator;
  crypto::Key static_secret{};
  // The responder's static public key, known beforehand: IK's initiator
  // needs it, and every other side ignores it.
  std::optional<crypto::Key> remote_static{};
  std::vector<std::uint8_t> prologue{};
};

class HandshakeState {
 public:
  // The tokens of the patterns' messages.
  enum class Token : std::uint8_t { E, S, EE, ES, SE, SS };
  struct Transport {
    CipherState send;
    CipherState receive;
  };

  // Errors: an IK initiator without the responder's key, a static key that
  // X25519 refuses.
  static std::expected<HandshakeState, std::string> start(const HandshakeOptions& options);

  // The next message of this side, carrying `payload`. Errors: not this side's
  // turn, a message over 65535 bytes, a refused key agreement, no random source.
  std::expected<std::vector<std::uint8_t>, std::string> write_message(std::span<const std::uint8_t> payload);
  // Reads the other side's next message and returns its payload. Errors: not
  // the other side's turn, a short or oversized message, a failed
  // authentication, a refused key agreement.
  std::expected<std::vector<std::uint8_t>, std::string> read_message(std::span<const std::uint8_t> message);

  bool finished() const;
  // The other side's static public key once the handshake has carried or confirmed it.
  const std::optional<crypto::Key>& remote_static() const { return remote_static_; }
  const crypto::Digest& handshake_hash() const { return symmetric_.handshake_hash(); }
  // The transport cipher states, once finished.
  std::expected<Transport, std::string> split() const;

 private:
  friend struct KnownAnswerHook;
  struct KeyPair {
    crypto::Key secret{};
    crypto::Key public_key{};
  };

  HandshakeState(const HandshakeOptions& options, KeyPair own_static);
  bool initiator() const { return role_ == Role::Initiator; }
  bool my_turn() const;
  // MixKey of the agreement that a token ee, es, se or ss names for this side.
  std::expected<void, std::string> mix_dh(Token token);

  Pattern pattern_;
  Role role_;
  SymmetricState symmetric_;
  KeyPair static_{};
  std::optional<KeyPair> ephemeral_{};
  std::optional<crypto::Key> remote_static_{};
  std::optional<crypto::Key> remote_ephemeral_{};
  std::size_t next_message_ = 0;
};

}  // namespace show_link::noise
