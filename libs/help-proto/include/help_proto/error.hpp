#pragma once
// Why a signed remote-support message was not accepted.
#include <string_view>

#include <fmt/format.h>

namespace help_proto {

enum class Error {
  NoDeskKey,     // the key list to verify with is empty (the desk list or the fix list)
  BadEncoding,   // not unpadded base64url, payload text too long, or signature not 64 bytes
  BadSignature,  // no tried key verifies the signature
  BadPayload,    // the decoded bytes are not a readable payload or operation
  WrongVersion,  // "v" is not 1
  WrongKind,     // "kind" is not the one the receiver expects
  BadField,      // kept for the display form; field mismatches are named by the session core
  TooLarge,      // the decoded payload is longer than kMaxPayloadBytes
};

std::string_view text_of(Error error);

}  // namespace help_proto

template <>
struct fmt::formatter<help_proto::Error> : fmt::formatter<std::string_view> {
  auto format(help_proto::Error error, format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(help_proto::text_of(error), ctx);
  }
};
