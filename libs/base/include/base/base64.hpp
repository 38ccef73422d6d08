#pragma once
// Base64 of RFC 4648: the standard alphabet padded with "=", and the URL-safe
// alphabet ("-" and "_" for the last two digits) without padding.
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

// URL-safe and unpadded: 32 bytes give 43 characters.
std::string base64url_encode_unpadded(std::span<const std::uint8_t> bytes);

// The strict inverse of `base64url_encode_unpadded`: no padding, no standard
// "+" or "/", no leftover bits, so every byte string has one accepted text.
std::optional<std::vector<std::uint8_t>> base64url_decode_unpadded(std::string_view text);

}  // namespace base
