#pragma once
// Noise's CipherState: a ChaChaPoly key and the 64-bit nonce counter that
// every encryption advances, keep-alives included. There is no rekeying.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "show_link/crypto/key.hpp"

namespace show_link::noise {

class CipherState {
 public:
  CipherState() = default;  // no key: encryption passes plaintext through
  explicit CipherState(const crypto::Key& key) : key_(key) {}

  bool has_key() const { return key_.has_value(); }
  std::uint64_t nonce() const { return nonce_; }

  // The nonce advances only on success: a message that fails to open may be
  // followed by the right one, and a replayed one never opens again.
  std::expected<std::vector<std::uint8_t>, std::string> encrypt_with_ad(std::span<const std::uint8_t> ad,
                                                                        std::span<const std::uint8_t> plaintext);
  std::expected<std::vector<std::uint8_t>, std::string> decrypt_with_ad(std::span<const std::uint8_t> ad,
                                                                        std::span<const std::uint8_t> ciphertext);

 private:
  std::optional<crypto::Key> key_{};
  std::uint64_t nonce_ = 0;
};

}  // namespace show_link::noise
