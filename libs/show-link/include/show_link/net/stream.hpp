#pragma once
// A byte stream as the link frames see it: reads and writes that may move
// fewer bytes than asked, with the system's error codes (EINTR included, so
// that callers decide to retry).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <system_error>

namespace show_link::net {

class Stream {
 public:
  virtual ~Stream() = default;
  // 0 bytes read means the other side closed the stream.
  virtual std::expected<std::size_t, std::error_code> read_some(std::span<std::uint8_t> out) = 0;
  virtual std::expected<std::size_t, std::error_code> write_some(std::span<const std::uint8_t> bytes) = 0;
};

// Reads until `out` is full, retrying interrupted reads; a stream that ends
// first gives show_link::frame::Errc::UnexpectedEof.
std::expected<void, std::error_code> read_exact(Stream& stream, std::span<std::uint8_t> out);
// Writes all of `bytes`, retrying interrupted writes; a write that moves
// nothing gives show_link::frame::Errc::WriteZero.
std::expected<void, std::error_code> write_all(Stream& stream, std::span<const std::uint8_t> bytes);

}  // namespace show_link::net
