#pragma once
// Tells a picture's kind from its first bytes, for pictures that arrive as
// plain bytes (a chat photo, a file from the user's disk).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace support {

// "image/png" for the 8-byte PNG signature, "image/jpeg" for FF D8 FF,
// "image/webp" for "RIFF" ... "WEBP" in the first 12 bytes, "image/gif" for
// "GIF87a" or "GIF89a", tested in that order; nothing for anything else.
// Callers that read only some of these kinds refuse the others themselves.
std::optional<std::string_view> photo_mime(std::span<const std::uint8_t> bytes);

}  // namespace support
