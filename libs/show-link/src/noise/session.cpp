/*
 * Sets up the studio's encrypted link over a stream and then seals and opens its messages.
 * client_handshake picks the pattern, exchanges the frames and passes the completed handshake to
 * Session::finish, which takes over the remote key and the two ciphers. From then on, each
 * direction has its own cipher and nonce count, so payloads must be opened in the order they were
 * sealed.
 */
#include "show_link/noise/session.hpp"

#include "show_link/frame/frame.hpp"

namespace show_link::noise {
namespace {

std::unexpected<LinkError> noise_error(std::string text) { return std::unexpected(LinkError::noise(std::move(text))); }

}  // namespace

// Puts the mode byte into the handshake hash. It travels in clear, so if it were changed on the
// way, the two sides' hashes would differ and the handshake would fail.
std::vector<std::uint8_t> prologue(std::uint8_t mode) {
  std::vector<std::uint8_t> bytes(kPrologueStem.begin(), kPrologueStem.end());
  bytes.push_back(mode);
  return bytes;
}

std::expected<Session, LinkError> Session::finish(const HandshakeState& handshake, bool fresh) {
  const auto& remote = handshake.remote_static();
  if (!remote) return std::unexpected(LinkError::fixed("no remote key"));
  auto transport = handshake.split();
  if (!transport) return noise_error(transport.error());
  return Session(*remote, *transport, fresh);
}

// No message seals an empty plaintext, which open() at the other end turns back into no message.
std::expected<std::vector<std::uint8_t>, LinkError> Session::seal(const std::optional<msg::Msg>& message) {
  std::string text;
  if (message) {
    text = message->to_json();
    // Checked before encryption, so an oversized message uses up no nonce and the session stays
    // usable.
    if (text.size() > kMaxPlaintext) return std::unexpected(LinkError::fixed("message too large"));
  }
  const auto bytes = std::as_bytes(std::span(text));
  auto sealed = send_.encrypt_with_ad({}, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  if (!sealed) return noise_error(sealed.error());
  return std::move(*sealed);
}

// An error means that decryption failed. An empty plaintext, text that doesn't parse and a message
// of unknown kind all give an empty result, so the caller can skip them and carry on.
std::expected<std::optional<msg::Msg>, LinkError> Session::open(std::span<const std::uint8_t> payload) {
  const auto plaintext = receive_.decrypt_with_ad({}, payload);
  if (!plaintext) return noise_error(plaintext.error());
  if (plaintext->empty()) return std::nullopt;
  auto message = msg::Msg::from_json(std::span<const std::uint8_t>(*plaintext));
  if (!message || std::holds_alternative<msg::Msg::Unknown>(message->body)) return std::nullopt;
  return std::move(*message);
}

std::expected<Session, LinkError> client_handshake(net::Stream& stream, const crypto::Key& secret,
                                                   const std::optional<crypto::Key>& pinned) {
  // Without a pinned key the Stage's key has to be learned through XX; with one, IK is used and
  // the Stage must hold the matching secret.
  const bool fresh = !pinned;
  const std::uint8_t mode = fresh ? kModeXX : kModeIK;
  auto handshake = HandshakeState::start({.pattern = fresh ? Pattern::XX : Pattern::IK,
                                          .role = Role::Initiator,
                                          .static_secret = secret,
                                          .remote_static = pinned,
                                          .prologue = prologue(mode)});
  if (!handshake) return noise_error(handshake.error());

  auto first = handshake->write_message({});
  if (!first) return noise_error(first.error());
  // The mode goes in front of the Noise message, not inside it, because the responder needs it to
  // choose a pattern before it can read the rest.
  first->insert(first->begin(), mode);
  if (auto sent = frame::write_frame(stream, *first); !sent) return std::unexpected(LinkError::stream(sent.error()));

  const auto second = frame::read_frame(stream);
  if (!second) return std::unexpected(LinkError::stream(second.error()));
  // The Stage's payload says nothing the studio uses.
  if (auto payload = handshake->read_message(*second); !payload) return noise_error(payload.error());

  // Only XX has a third message; IK is complete after the reply.
  if (!handshake->finished()) {
    const auto third = handshake->write_message({});
    if (!third) return noise_error(third.error());
    if (auto sent = frame::write_frame(stream, *third); !sent) return std::unexpected(LinkError::stream(sent.error()));
  }
  return Session::finish(*handshake, fresh);
}

}  // namespace show_link::noise
