#pragma once
// Base64 with the standard alphabet of RFC 4648, padded with "=".
#include <cstdint>
#include <span>
#include <string>

namespace base {

std::string base64_encode(std::span<const std::uint8_t> bytes);

}  // namespace base
