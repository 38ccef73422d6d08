#include "help_proto/verify.hpp"

#include <sodium.h>

#include "base64url.hpp"
#include "json/read.hpp"

namespace help_proto {
namespace {

constexpr std::size_t kSignatureBytes = crypto_sign_BYTES;
// At most two keys of a list are tried, whatever its length.
constexpr std::size_t kKeysTried = 2;
// Repeated keys are refused everywhere in a signed record, "args" included,
// whose keys keep the supporter's order.
constexpr json::Road kSignedRoad{json::Input::Text, {json::KeyOrder::Document, json::DuplicateKeys::Error}};

// libsodium picks its implementations once; verification is safe after that.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// crypto_sign_verify_detached is strict: it refuses a non-canonical S, a
// small-order R, a small-order or non-canonical key and a key that is not a
// point, besides checking the equation.
bool verifies(const PublicKey& key, std::string_view message, const std::string& sig) {
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                     key.data()) == 0;
}

template <typename T>
std::expected<T, Error> read_record(const std::string& bytes) {
  auto record = json::read<T>(bytes, kSignedRoad);
  if (!record) return std::unexpected(Error::BadPayload);
  if (record->v != 1) return std::unexpected(Error::WrongVersion);
  return std::move(*record);
}

}  // namespace

const std::vector<PublicKey>& keys_for(const KeyLists& keys, Kind kind) {
  return key_list_of(kind) == KeyList::Fix ? keys.fix : keys.desk;
}

std::string signed_bytes(std::string_view label, std::string_view payload) {
  std::string bytes;
  bytes.reserve(label.size() + 1 + payload.size());
  bytes.append(label).push_back('\n');
  bytes.append(payload);
  return bytes;
}

std::expected<void, Error> check(const std::vector<PublicKey>& keys, std::string_view message,
                                 std::string_view sig_text) {
  // One byte of room shows a signature that is too long as too long.
  const auto sig = decode_base64url(sig_text, kSignatureBytes + 1);
  if (!sig || sig->size() != kSignatureBytes) return std::unexpected(Error::BadEncoding);
  if (!sodium_ready()) return std::unexpected(Error::BadSignature);
  for (std::size_t i = 0; i < keys.size() && i < kKeysTried; ++i)
    if (verifies(keys[i], message, *sig)) return {};
  return std::unexpected(Error::BadSignature);
}

std::expected<std::string, Error> verified_bytes(const std::vector<PublicKey>& keys, std::string_view label,
                                                 const Signed& envelope) {
  if (keys.empty()) return std::unexpected(Error::NoDeskKey);
  if (envelope.payload.size() > kMaxPayloadText) return std::unexpected(Error::BadEncoding);
  // Room for all the bounded text can decode to, so that a payload that is
  // too large is told apart from one that is not base64url.
  auto payload = decode_base64url(envelope.payload, kMaxPayloadText * 3 / 4);
  if (!payload) return std::unexpected(Error::BadEncoding);
  if (payload->size() > kMaxPayloadBytes) return std::unexpected(Error::TooLarge);
  if (auto checked = check(keys, signed_bytes(label, *payload), envelope.sig); !checked)
    return std::unexpected(checked.error());
  return std::move(*payload);
}

std::expected<Payload, Error> verify_with(const std::vector<PublicKey>& keys, Kind expected, const Signed& envelope) {
  const auto bytes = verified_bytes(keys, label_of(expected), envelope);
  if (!bytes) return std::unexpected(bytes.error());
  auto payload = read_record<Payload>(*bytes);
  if (payload && payload->kind != expected) return std::unexpected(Error::WrongKind);
  return payload;
}

std::expected<Payload, Error> verify_in(const KeyLists& keys, Kind expected, const Signed& envelope) {
  return verify_with(keys_for(keys, expected), expected, envelope);
}

std::expected<Op, Error> verify_op_in(const KeyLists& keys, const Signed& envelope) {
  const auto bytes = verified_bytes(keys.fix, kOpLabel, envelope);
  if (!bytes) return std::unexpected(bytes.error());
  return read_record<Op>(*bytes);
}

}  // namespace help_proto
