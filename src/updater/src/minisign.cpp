/*
 * Reads minisign public keys and checks minisign signatures with libsodium. decode_public_key()
 * turns a base64-wrapped key file into the PublicKey that verify_signature() takes.
 * verify_signature() checks two signatures in turn, one for the data and one that ties the trusted
 * comment to the first, and returns the comment only when both hold.
 */
#include "updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "base/base64.hpp"
#include "base/panic.hpp"

namespace updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

void init_sodium() {
  // sodium_init() returns 1 when it has run before, so both entry points can call this each time;
  // only a negative result is a failure.
  if (sodium_init() < 0) base::panic("libsodium cannot start");
}

// The lines of a minisign file, without their line ends ("\r\n" or "\n").
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final line end adds no empty line: "a\nb\n" gives two lines, "a\n\n" gives "a" and an empty
  // one. The exact line counts tested below depend on this. The views point into text, which must
  // outlive them.
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

}  // namespace

std::expected<PublicKey, std::string> decode_public_key(std::string_view setting_base64) {
  init_sodium();
  const auto file = base::base64_decode(setting_base64);
  if (!file) return std::unexpected(std::string("the update public key is not base64 text"));
  const auto lines = lines_of(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted))
    return std::unexpected(std::string("the update public key is not a minisign public-key file"));
  const auto key_line = base::base64_decode(lines[1]);
  // The line decodes to 42 bytes: the two letters "Ed", an 8-byte key id and the 32-byte key.
  if (!key_line || key_line->size() != 2 + 8 + 32 || (*key_line)[0] != 'E' || (*key_line)[1] != 'd')
    return std::unexpected(std::string("the update public key does not hold one Ed25519 key"));
  PublicKey key;
  std::copy_n(key_line->begin() + 2, 8, key.key_id.begin());
  std::copy_n(key_line->begin() + 10, 32, key.key.begin());
  return key;
}

std::expected<std::string, std::string> verify_signature(std::string_view signature_file,
                                                         std::span<const std::uint8_t> data, const PublicKey& key) {
  init_sodium();
  const auto lines = lines_of(signature_file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return std::unexpected(std::string("the update signature is not a minisign signature file"));
  const auto signature = base::base64_decode(lines[1]);
  const auto global = base::base64_decode(lines[3]);
  // The lengths are settled before any offset is used: 2 + 8 + 64 = 74 bytes for the signature
  // line and 64 for the global one.
  if (!signature || signature->size() != 2 + 8 + crypto_sign_BYTES || !global || global->size() != crypto_sign_BYTES)
    return std::unexpected(std::string("the update signature is malformed"));

  const std::string_view algorithm(reinterpret_cast<const char*>(signature->data()), 2);
  if (algorithm != "Ed" && algorithm != "ED")
    return std::unexpected(std::string("the update signature uses an unknown algorithm"));
  // The id only gives a clearer message for a wrong key; it proves nothing, and the signature is
  // still checked below.
  if (!std::equal(key.key_id.begin(), key.key_id.end(), signature->begin() + 2))
    return std::unexpected(std::string("the update is signed with another key"));

  // Skips the two algorithm letters and the 8-byte key id.
  const std::uint8_t* signed_bytes = signature->data() + 10;
  int verified = -1;
  // "ED" signs the 64-byte BLAKE2b hash of the data, "Ed" signs the data itself. Using the wrong
  // form makes a good signature fail.
  if (algorithm == "ED") {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(signed_bytes, digest.data(), digest.size(), key.key.data());
  } else {
    verified = crypto_sign_verify_detached(signed_bytes, data.data(), data.size(), key.key.data());
  }
  if (verified != 0) return std::unexpected(std::string("the update's signature does not match its package"));

  // The global signature binds the trusted comment to this signature.
  const std::string_view comment = lines[2].substr(kTrusted.size());
  // The signed message is the 64 raw signature bytes followed by the comment, without its "trusted
  // comment: " label and line end. The untrusted comment is covered by neither signature, so its
  // text is not used.
  std::vector<std::uint8_t> global_message(signed_bytes, signed_bytes + crypto_sign_BYTES);
  global_message.insert(global_message.end(), comment.begin(), comment.end());
  if (crypto_sign_verify_detached(global->data(), global_message.data(), global_message.size(), key.key.data()) != 0)
    return std::unexpected(std::string("the update signature's trusted comment is not signed"));
  return std::string(comment);
}

}  // namespace updater
