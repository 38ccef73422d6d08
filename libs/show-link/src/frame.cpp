/*
 * Moves frames over a byte stream, each a two-byte big-endian length followed by that many payload
 * bytes. Its own failures get an error category, while stream errors pass through unchanged.
 */
#include "show_link/frame/frame.hpp"

#include <cerrno>
#include <string>

namespace show_link::frame {
namespace {

class Category final : public std::error_category {
 public:
  const char* name() const noexcept override { return "link frame"; }
  std::string message(int value) const override {
    switch (static_cast<Errc>(value)) {
      case Errc::TooLarge:
        return "link frame too large";
      case Errc::WriteZero:
        return "failed to write whole buffer";
      case Errc::UnexpectedEof:
        return "unexpected end of file";
    }
    return "link frame error";
  }
  std::error_condition default_error_condition(int value) const noexcept override {
    // Lets callers compare a TooLarge error with std::errc::invalid_argument; the other values
    // match only within this category.
    if (static_cast<Errc>(value) == Errc::TooLarge) return std::errc::invalid_argument;
    return {value, *this};
  }
};

}  // namespace

const std::error_category& error_category() {
  // Error codes compare categories by address, so there must be one instance.
  static const Category category;
  return category;
}

std::error_code make_error_code(Errc errc) { return {static_cast<int>(errc), error_category()}; }

std::expected<std::vector<std::uint8_t>, std::error_code> read_frame(net::Stream& stream) {
  std::uint8_t length[2] = {};
  if (const auto read = net::read_exact(stream, length); !read) return std::unexpected(read.error());
  // Bytes 0x01 0x2C give 1 * 256 + 44 = 300. Two bytes cap the allocation at 65535, and a zero
  // length gives an empty payload.
  std::vector<std::uint8_t> payload(static_cast<std::size_t>(length[0]) << 8 | length[1]);
  if (const auto read = net::read_exact(stream, payload); !read) return std::unexpected(read.error());
  return payload;
}

std::expected<void, std::error_code> write_frame(net::Stream& stream, std::span<const std::uint8_t> payload) {
  // Checked before anything is written, so a refused payload leaves the stream at a frame
  // boundary.
  if (payload.size() > kMaxPayload) return std::unexpected(make_error_code(Errc::TooLarge));
  std::vector<std::uint8_t> buffer;
  buffer.reserve(2 + payload.size());
  buffer.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
  buffer.push_back(static_cast<std::uint8_t>(payload.size() & 0xFF));
  buffer.insert(buffer.end(), payload.begin(), payload.end());
  return net::write_all(stream, buffer);
}

}  // namespace show_link::frame
