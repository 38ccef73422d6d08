#pragma once
// Positional reads of a whole range of a file: interrupted reads are
// retried, and a file that ends early is an error like a failed read.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace video {

// What a read reports when the file ends before the range does.
inline constexpr std::string_view kShortRead = "failed to fill whole buffer";

// Fills `out` from `offset` of `fd`; the system error text or `kShortRead` otherwise.
std::expected<void, std::string> read_exact_at(int fd, std::uint64_t offset, std::span<std::uint8_t> out);

}  // namespace video
