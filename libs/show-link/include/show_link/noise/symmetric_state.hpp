#pragma once
// Noise's SymmetricState: the chaining key, the handshake hash and the cipher
// state of a handshake in progress.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "show_link/crypto/blake2s.hpp"
#include "show_link/noise/cipher_state.hpp"

namespace show_link::noise {

class SymmetricState {
 public:
  // InitializeSymmetric: the protocol name, padded to 32 bytes or hashed.
  explicit SymmetricState(std::string_view protocol_name);

  void mix_key(std::span<const std::uint8_t> input_key_material);
  void mix_hash(std::span<const std::uint8_t> data);
  std::expected<std::vector<std::uint8_t>, std::string> encrypt_and_hash(std::span<const std::uint8_t> plaintext);
  std::expected<std::vector<std::uint8_t>, std::string> decrypt_and_hash(std::span<const std::uint8_t> ciphertext);
  // The initiator's sending state first, then the responder's.
  std::pair<CipherState, CipherState> split() const;

  bool has_key() const { return cipher_.has_key(); }
  const crypto::Digest& handshake_hash() const { return hash_; }

 private:
  crypto::Digest chaining_key_{};
  crypto::Digest hash_{};
  CipherState cipher_{};
};

}  // namespace show_link::noise
