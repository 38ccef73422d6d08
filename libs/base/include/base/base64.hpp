#pragma once
// Base64 with the standard alphabet of RFC 4648, padded with "=".
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

std::string base64_encode(std::span<const std::uint8_t> bytes);

// The strict inverse of `base64_encode`: the length must be a multiple of 4,
// padding is required, and the bits a last short group leaves over must be
// zero, so every byte string has exactly one accepted text. Anything else
// (white space included) gives nothing.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace base
