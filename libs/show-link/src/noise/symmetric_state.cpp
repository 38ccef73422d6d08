/*
 * Keeps the handshake's running hash, chaining key and current cipher. Each ciphertext is bound to
 * everything hashed before it, because the hash serves as associated data, so both sides must make
 * the same calls in the same order.
 */
#include "show_link/noise/symmetric_state.hpp"

#include <algorithm>

namespace show_link::noise {

SymmetricState::SymmetricState(std::string_view protocol_name) {
  const auto name = std::as_bytes(std::span(protocol_name));
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(name.data()), name.size());
  // Names that fit the 32-byte hash are copied as they are and longer ones hashed:
  // "Noise_XX_25519_ChaChaPoly_BLAKE2s" has 33 bytes, so it is hashed.
  if (bytes.size() <= crypto::kHashSize)
    std::copy(bytes.begin(), bytes.end(), hash_.begin());
  else
    hash_ = crypto::blake2s(bytes);
  chaining_key_ = hash_;
}

void SymmetricState::mix_key(std::span<const std::uint8_t> input_key_material) {
  const auto [chaining_key, key] = crypto::hkdf2(chaining_key_, input_key_material);
  chaining_key_ = chaining_key;
  cipher_ = CipherState(key);
}

void SymmetricState::mix_hash(std::span<const std::uint8_t> data) { hash_ = crypto::blake2s(hash_, data); }

std::expected<std::vector<std::uint8_t>, std::string> SymmetricState::encrypt_and_hash(
    std::span<const std::uint8_t> plaintext) {
  auto ciphertext = cipher_.encrypt_with_ad(hash_, plaintext);
  if (ciphertext) mix_hash(*ciphertext);
  return ciphertext;
}

std::expected<std::vector<std::uint8_t>, std::string> SymmetricState::decrypt_and_hash(
    std::span<const std::uint8_t> ciphertext) {
  auto plaintext = cipher_.decrypt_with_ad(hash_, ciphertext);
  // The ciphertext is hashed, not the plaintext, to match encrypt_and_hash. A failed decryption
  // leaves the hash unchanged.
  if (plaintext) mix_hash(ciphertext);
  return plaintext;
}

std::pair<CipherState, CipherState> SymmetricState::split() const {
  const auto [first, second] = crypto::hkdf2(chaining_key_, {});
  return {CipherState(first), CipherState(second)};
}

}  // namespace show_link::noise
