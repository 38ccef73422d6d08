#pragma once
// The SHA-256 digest that names account scene files and stored media.
#include <cstdint>
#include <span>
#include <string>

namespace scenes {

// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::span<const std::uint8_t> bytes);

}  // namespace scenes
