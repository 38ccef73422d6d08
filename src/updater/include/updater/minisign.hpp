#pragma once
// Ed25519 signatures in the minisign file formats: the public key the build
// carries, and the signature file published beside every update package.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace updater {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// The setting is the base64 text of the whole two-line public-key file
// ("untrusted comment: …" and the key line).
std::expected<PublicKey, std::string> decode_public_key(std::string_view setting_base64);

// Checks `signature_file` (the four-line signature text) over `data` with
// `key`: the algorithm ("Ed" over the bytes, "ED" over their BLAKE2b-512), the
// key id, the signature and the global signature over the signature and its
// trusted comment. Gives the trusted comment.
std::expected<std::string, std::string> verify_signature(std::string_view signature_file,
                                                         std::span<const std::uint8_t> data, const PublicKey& key);

}  // namespace updater
