/*
 * Parses the client's hello from a stream and builds the two fixed-size messages that go back: the
 * reply and the header ahead of each frame. Numbers are written byte by byte at fixed offsets, so
 * neither struct padding nor the host's byte order reaches the wire.
 */
#include "zqlink/protocol.hpp"

#include <algorithm>
#include <string_view>

namespace zqlink::protocol {
namespace {

constexpr std::string_view kHelloMagic = "ZQLK";
constexpr std::string_view kFrameMagic = "ZQFR";

// Low byte first: width 1080 is 0x0438, so four bytes at offset 5 become 38 04 00 00. `at + bytes`
// must not exceed N.
template <std::size_t N>
void put_le(std::array<std::uint8_t, N>& out, std::size_t at, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <std::size_t N>
void put_magic(std::array<std::uint8_t, N>& out, std::string_view magic) {
  std::ranges::copy(magic, out.begin());
}

std::uint16_t u16_le(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::expected<ClientHello, std::string> read_client_hello(show_link::net::Stream& stream) {
  std::array<std::uint8_t, kHelloSize> fixed{};
  if (auto read = show_link::net::read_exact(stream, fixed); !read) return std::unexpected(read.error().message());
  if (!std::equal(kHelloMagic.begin(), kHelloMagic.end(), fixed.begin())) return std::unexpected(std::string("bad magic"));
  // The tail's length is a 16-bit field, so a client can make this allocate 65535 bytes at most.
  // The version is returned unjudged, for the caller to accept or refuse.
  ClientHello hello{u16_le(&fixed[4]), std::vector<std::uint8_t>(u16_le(&fixed[6]))};
  if (auto read = show_link::net::read_exact(stream, hello.opaque); !read)
    return std::unexpected(read.error().message());
  return hello;
}

std::array<std::uint8_t, kReplySize> hello_reply(bool accepted) {
  std::array<std::uint8_t, kReplySize> out{};
  put_magic(out, kHelloMagic);
  put_le(out, 4, kVersion, 2);
  out[6] = accepted ? 0 : 1;
  return out;
}

std::array<std::uint8_t, kHeaderSize> encode_header(const FrameHeader& header) {
  std::array<std::uint8_t, kHeaderSize> out{};
  put_magic(out, kFrameMagic);
  out[4] = header.format;
  put_le(out, 5, header.width, 4);
  put_le(out, 9, header.height, 4);
  put_le(out, 13, header.timestamp, 8);
  put_le(out, 21, header.length, 4);
  return out;
}

}  // namespace zqlink::protocol
