/*
 * Encrypts and decrypts with one key and a nonce counter that both ends advance in step, one per
 * message, so messages must be opened in the order they were sealed.
 */
#include "show_link/noise/cipher_state.hpp"

#include <limits>

#include "show_link/crypto/chacha_poly.hpp"

namespace show_link::noise {
namespace {

// The framework reserves the last nonce value; a session never gets near it.
constexpr std::uint64_t kLastNonce = std::numeric_limits<std::uint64_t>::max();

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> CipherState::encrypt_with_ad(
    std::span<const std::uint8_t> ad, std::span<const std::uint8_t> plaintext) {
  // Before a key is set, data passes through unchanged and the nonce stays put.
  if (!key_) return std::vector<std::uint8_t>(plaintext.begin(), plaintext.end());
  if (nonce_ == kLastNonce) return std::unexpected("nonce exhausted");
  auto sealed = crypto::seal(*key_, nonce_, ad, plaintext);
  if (sealed) ++nonce_;
  return sealed;
}

std::expected<std::vector<std::uint8_t>, std::string> CipherState::decrypt_with_ad(
    std::span<const std::uint8_t> ad, std::span<const std::uint8_t> ciphertext) {
  if (!key_) return std::vector<std::uint8_t>(ciphertext.begin(), ciphertext.end());
  if (nonce_ == kLastNonce) return std::unexpected("nonce exhausted");
  auto opened = crypto::open(*key_, nonce_, ad, ciphertext);
  // Only a successful open uses up the nonce. After a failure the next call tries the same one
  // again.
  if (opened) ++nonce_;
  return opened;
}

}  // namespace show_link::noise
