#pragma once
// Bytes from the kernel's secure random source (getrandom(2)).
#include <cstdint>
#include <expected>
#include <span>
#include <system_error>

namespace show_link::crypto {

// Fills `out` completely, retrying interrupted and short draws. The error is
// the kernel's; nothing may be used as random after it.
std::expected<void, std::error_code> random_bytes(std::span<std::uint8_t> out);

}  // namespace show_link::crypto
