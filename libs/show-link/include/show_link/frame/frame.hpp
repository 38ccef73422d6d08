#pragma once
// The link frame, the only unit on a show link's TCP stream: a 16-bit
// big-endian payload length N (0 to 65535), then N payload bytes.
//
// Reading and writing may run at once on two handles of one socket (one
// reader thread, one writer thread).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <system_error>
#include <vector>

#include "show_link/net/stream.hpp"

namespace show_link::frame {

inline constexpr std::size_t kMaxPayload = 65535;

// The frame layer's own errors. "link frame too large" is of kind invalid
// input (it compares equal to std::errc::invalid_argument).
enum class Errc { TooLarge = 1, WriteZero, UnexpectedEof };
const std::error_category& error_category();
std::error_code make_error_code(Errc errc);

// Reads exactly 2 bytes, then exactly N. A stream that ends before either is
// complete gives Errc::UnexpectedEof; the stream's own errors (its read
// time-out among them) pass up unchanged.
std::expected<std::vector<std::uint8_t>, std::error_code> read_frame(net::Stream& stream);

// Writes the length and the payload from one buffer, retrying interrupted and
// short writes. Errors: "link frame too large" with nothing written, "failed
// to write whole buffer" when a write takes no bytes, or the stream's own.
std::expected<void, std::error_code> write_frame(net::Stream& stream, std::span<const std::uint8_t> payload);

}  // namespace show_link::frame

template <>
struct std::is_error_code_enum<show_link::frame::Errc> : std::true_type {};
