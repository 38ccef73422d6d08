/*
 * Runs the Noise XX and IK handshakes from either side. A pattern is a table of tokens per
 * message, and write_message and read_message walk the same row, so both sides feed their
 * symmetric state the same data in the same order. next_message_ tells whose turn it is and when
 * the handshake is over; after that, split() yields the two transport ciphers. Steps already mixed
 * in are not rolled back on an error, so a handshake that has failed part-way can't be continued.
 */
#include "show_link/noise/handshake_state.hpp"

#include <array>
#include <initializer_list>

#include "show_link/crypto/chacha_poly.hpp"
#include "show_link/crypto/random.hpp"
#include "show_link/crypto/x25519.hpp"
#include "show_link/noise/known_answer.hpp"

namespace show_link::noise {
namespace {

using Token = HandshakeState::Token;
using Message = std::initializer_list<Token>;

// The message patterns, first message first; the initiator writes the even ones.
constexpr std::array<Message, 3> kXX{{{Token::E}, {Token::E, Token::EE, Token::S, Token::ES}, {Token::S, Token::SE}}};
// Token order is part of the protocol. In IK's first message ES comes before S, so a key already
// exists when the initiator's static key is written and it travels encrypted.
constexpr std::array<Message, 2> kIK{{{Token::E, Token::ES, Token::S, Token::SS}, {Token::E, Token::EE, Token::SE}}};

std::span<const Message> messages(Pattern pattern) {
  if (pattern == Pattern::XX) return kXX;
  return kIK;
}

std::expected<crypto::Key, std::string> generate_secret() {
  crypto::Key secret{};
  if (!crypto::random_bytes(secret)) return std::unexpected("os random source failed");
  return secret;
}

void append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::string_view protocol_name(Pattern pattern) {
  // The name seeds the handshake hash, so it must match the peer's byte for byte.
  return pattern == Pattern::XX ? "Noise_XX_25519_ChaChaPoly_BLAKE2s" : "Noise_IK_25519_ChaChaPoly_BLAKE2s";
}

HandshakeState::HandshakeState(const HandshakeOptions& options, KeyPair own_static)
    : pattern_(options.pattern), role_(options.role), symmetric_(protocol_name(options.pattern)), static_(own_static) {
  // The prologue is never sent as part of a message, only hashed. Sides with different prologues
  // get different hashes, and the first encrypted part then fails to open.
  symmetric_.mix_hash(options.prologue);
  if (pattern_ == Pattern::IK) {
    // IK's pre-message: the responder's static key, known to both sides.
    if (initiator()) remote_static_ = options.remote_static;
    // Both roles must hash the same key, the responder's: the initiator takes it from the options,
    // the responder uses its own. The dereference relies on start() having refused an IK initiator
    // without that key.
    symmetric_.mix_hash(initiator() ? *remote_static_ : static_.public_key);
  }
}

std::expected<HandshakeState, std::string> HandshakeState::start(const HandshakeOptions& options) {
  if (options.pattern == Pattern::IK && options.role == Role::Initiator && !options.remote_static)
    return std::unexpected("IK needs the responder's static key");
  const auto public_key = crypto::x25519_public(options.static_secret);
  if (!public_key) return std::unexpected(public_key.error());
  return HandshakeState(options, KeyPair{options.static_secret, *public_key});
}

bool HandshakeState::finished() const { return next_message_ >= messages(pattern_).size(); }

// The initiator writes messages 0 and 2, the responder message 1. Once finished, it is neither
// side's turn.
bool HandshakeState::my_turn() const { return !finished() && (next_message_ % 2 == 0) == initiator(); }

// Performs one key agreement and mixes the result into the cipher key. For ES the initiator pairs
// its ephemeral secret with the remote static key, while the responder pairs its static secret
// with the remote ephemeral key; both reach the same shared value. SS leaves both flags false and
// so uses the two static keys.
std::expected<void, std::string> HandshakeState::mix_dh(Token token) {
  // Which of our keys meets which of theirs; es and se swap with the role.
  const bool local_ephemeral =
      token == Token::EE || (token == Token::ES && initiator()) || (token == Token::SE && !initiator());
  const bool remote_ephemeral =
      token == Token::EE || (token == Token::SE && initiator()) || (token == Token::ES && !initiator());
  const crypto::Key* secret = local_ephemeral ? (ephemeral_ ? &ephemeral_->secret : nullptr) : &static_.secret;
  const std::optional<crypto::Key>& public_key = remote_ephemeral ? remote_ephemeral_ : remote_static_;
  // A key is present only once its E or S token has been handled, or when IK supplied it
  // beforehand.
  if (!secret || !public_key) return std::unexpected("handshake key missing");
  const auto shared = crypto::x25519(*secret, *public_key);
  if (!shared) return std::unexpected(shared.error());
  symmetric_.mix_key(*shared);
  return {};
}

std::expected<std::vector<std::uint8_t>, std::string> HandshakeState::write_message(
    std::span<const std::uint8_t> payload) {
  if (!my_turn()) return std::unexpected("not this side's handshake message");
  std::vector<std::uint8_t> out;
  for (const Token token : messages(pattern_)[next_message_]) {
    switch (token) {
      case Token::E: {
        // An ephemeral key set beforehand through KnownAnswerHook is kept, which makes the output
        // repeatable; otherwise a random one is drawn.
        if (!ephemeral_) {
          const auto secret = generate_secret();
          if (!secret) return std::unexpected(secret.error());
          if (!KnownAnswerHook::set_ephemeral(*this, *secret)) return std::unexpected("X25519 key refused");
        }
        append(out, ephemeral_->public_key);
        symmetric_.mix_hash(ephemeral_->public_key);
        break;
      }
      case Token::S: {
        // Goes out in clear while no key is mixed in, otherwise encrypted with a tag. In XX's
        // second message EE comes first, so the 32-byte key takes 48 bytes.
        const auto sealed = symmetric_.encrypt_and_hash(static_.public_key);
        if (!sealed) return std::unexpected(sealed.error());
        append(out, *sealed);
        break;
      }
      default:  // the agreements ee, es, se and ss
        if (auto mixed = mix_dh(token); !mixed) return std::unexpected(mixed.error());
    }
  }
  // Done even for an empty payload: the hash has to advance as it does on the reading side, and
  // once a key exists the tag authenticates the handshake so far.
  const auto sealed = symmetric_.encrypt_and_hash(payload);
  if (!sealed) return std::unexpected(sealed.error());
  append(out, *sealed);
  if (out.size() > kMaxMessage) return std::unexpected("handshake message too large");
  ++next_message_;
  return out;
}

std::expected<std::vector<std::uint8_t>, std::string> HandshakeState::read_message(
    std::span<const std::uint8_t> message) {
  // finished() needs its own check, because my_turn() is also false after the last message.
  if (finished() || my_turn()) return std::unexpected("not the other side's handshake message");
  if (message.size() > kMaxMessage) return std::unexpected("handshake message too large");
  std::span<const std::uint8_t> rest = message;
  // Cuts the next n bytes off the front of `rest`, or returns nothing and leaves `rest` alone if
  // there are too few.
  const auto take = [&rest](std::size_t n) -> std::optional<std::span<const std::uint8_t>> {
    if (rest.size() < n) return std::nullopt;
    const auto head = rest.first(n);
    rest = rest.subspan(n);
    return head;
  };
  for (const Token token : messages(pattern_)[next_message_]) {
    switch (token) {
      case Token::E: {
        const auto bytes = take(crypto::kKeySize);
        if (!bytes) return std::unexpected("handshake message too short");
        crypto::Key key{};
        std::copy(bytes->begin(), bytes->end(), key.begin());
        remote_ephemeral_ = key;
        symmetric_.mix_hash(key);
        break;
      }
      case Token::S: {
        // Mirrors what the writer produced: 32 bytes without a key, 48 with key and tag. The check
        // must come before decryption, while has_key() still describes the state in which the
        // writer sealed it.
        const auto bytes = take(crypto::kKeySize + (symmetric_.has_key() ? crypto::kTagSize : 0));
        if (!bytes) return std::unexpected("handshake message too short");
        const auto opened = symmetric_.decrypt_and_hash(*bytes);
        if (!opened) return std::unexpected(opened.error());
        crypto::Key key{};
        std::copy(opened->begin(), opened->end(), key.begin());
        remote_static_ = key;
        break;
      }
      default:  // the agreements ee, es, se and ss
        if (auto mixed = mix_dh(token); !mixed) return std::unexpected(mixed.error());
    }
  }
  // Whatever the tokens did not take is the payload. The message counts as read only if this opens
  // too.
  auto payload = symmetric_.decrypt_and_hash(rest);
  if (!payload) return std::unexpected(payload.error());
  ++next_message_;
  return payload;
}

std::expected<HandshakeState::Transport, std::string> HandshakeState::split() const {
  if (!finished()) return std::unexpected("handshake not finished");
  // Both sides derive the same two ciphers in the same order. The responder swaps them, so the
  // cipher one side sends with is the one the other receives with.
  auto [first, second] = symmetric_.split();
  if (initiator()) return Transport{first, second};
  return Transport{second, first};
}

// Derives the public half before storing anything, so ephemeral_ holds a matching pair or stays as
// it was. write_message stores its random keys through here as well.
bool KnownAnswerHook::set_ephemeral(HandshakeState& state, const crypto::Key& secret) {
  const auto public_key = crypto::x25519_public(secret);
  if (!public_key) return false;
  state.ephemeral_ = HandshakeState::KeyPair{secret, *public_key};
  return true;
}

}  // namespace show_link::noise
