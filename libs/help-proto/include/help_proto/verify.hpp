#pragma once
// Verification of signed remote-support messages. Pure: no input or output,
// no clock, no state. Nothing of a message may be acted on unless one of these
// functions returned it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "help_proto/error.hpp"
#include "help_proto/kind.hpp"
#include "help_proto/records.hpp"

namespace help_proto {

// An Ed25519 public key: a compressed Edwards point.
using PublicKey = std::array<std::uint8_t, 32>;

// Only the first two keys of a list are ever tried.
struct KeyLists {
  std::vector<PublicKey> desk;  // view and control; at most one key
  std::vector<PublicKey> fix;   // fix payloads and operations
};

// The envelope: payload bytes and signature, each in unpadded base64url.
struct Signed {
  std::string payload;
  std::string sig;
};

// Bounds checked before any decoding, reading or signature arithmetic.
inline constexpr std::size_t kMaxPayloadText = 2734;
inline constexpr std::size_t kMaxPayloadBytes = 2048;

const std::vector<PublicKey>& keys_for(const KeyLists& keys, Kind kind);

std::expected<Payload, Error> verify_in(const KeyLists& keys, Kind expected, const Signed& envelope);
std::expected<Payload, Error> verify_with(const std::vector<PublicKey>& keys, Kind expected, const Signed& envelope);
std::expected<Op, Error> verify_op_in(const KeyLists& keys, const Signed& envelope);

// The decoded payload bytes once the signature under `label` checks out.
std::expected<std::string, Error> verified_bytes(const std::vector<PublicKey>& keys, std::string_view label,
                                                 const Signed& envelope);

// The bytes a signature covers: the label, a line feed, the payload bytes.
std::string signed_bytes(std::string_view label, std::string_view payload);

// Strict Ed25519 check of `message` against the first two keys of `keys`.
std::expected<void, Error> check(const std::vector<PublicKey>& keys, std::string_view message,
                                 std::string_view sig_text);

}  // namespace help_proto
