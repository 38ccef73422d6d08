/*
 * Builds whole-buffer reads and writes on a stream whose calls may move fewer bytes than asked.
 * Each pass drops the finished part from the span until nothing is left, and interrupted calls are
 * repeated.
 */
#include "show_link/net/stream.hpp"

#include "show_link/frame/frame.hpp"

namespace show_link::net {
namespace {

bool interrupted(const std::error_code& error) { return error == std::errc::interrupted; }

}  // namespace

std::expected<void, std::error_code> read_exact(Stream& stream, std::span<std::uint8_t> out) {
  while (!out.empty()) {
    const auto got = stream.read_some(out);
    if (!got) {
      if (interrupted(got.error())) continue;
      return std::unexpected(got.error());
    }
    // The span is never empty here, so zero bytes can only mean the end of the stream. Bytes that
    // arrived earlier stay in the buffer, but their count is not reported.
    if (*got == 0) return std::unexpected(make_error_code(frame::Errc::UnexpectedEof));
    out = out.subspan(*got);
  }
  return {};
}

std::expected<void, std::error_code> write_all(Stream& stream, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const auto wrote = stream.write_some(bytes);
    if (!wrote) {
      if (interrupted(wrote.error())) continue;
      return std::unexpected(wrote.error());
    }
    if (*wrote == 0) return std::unexpected(make_error_code(frame::Errc::WriteZero));
    bytes = bytes.subspan(*wrote);
  }
  return {};
}

}  // namespace show_link::net
