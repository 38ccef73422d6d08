#pragma once
// Unpadded base64url decoding as the signed envelope needs it: only the 64
// characters of the alphabet, so "=", "+", "/", any byte outside ASCII and a
// last character with non-zero unused bits are all refused, and a signed text
// has exactly one spelling.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace help_proto {

// The decoded bytes, or nothing when `text` is not valid or decodes to more
// than `max_bytes` bytes.
std::optional<std::string> decode_base64url(std::string_view text, std::size_t max_bytes);

}  // namespace help_proto
