#pragma once
// The frame sender's wire: a receiver's hello, the sender's 7-byte reply and
// the 25-byte header before each frame's pixels. Integers are little-endian.
#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "show_link/net/stream.hpp"

namespace zqlink::protocol {

inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kHelloSize = 8;
inline constexpr std::size_t kReplySize = 7;
inline constexpr std::size_t kHeaderSize = 25;
// The pixel format code of BGRA frames.
inline constexpr std::uint8_t kBgra = 1;

struct ClientHello {
  std::uint16_t version = 0;
  // Read and not interpreted.
  std::vector<std::uint8_t> opaque;
};

// Reads "ZQLK", the version, the length n and n opaque bytes. Fails with
// "bad magic" for another magic, or with the stream's error.
std::expected<ClientHello, std::string> read_client_hello(show_link::net::Stream& stream);

// "ZQLK", version 1, status 0 (accepted) or 1 (rejected).
std::array<std::uint8_t, kReplySize> hello_reply(bool accepted);

struct FrameHeader {
  std::uint8_t format = kBgra;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t timestamp = 0;  // 100 ns units
  std::uint32_t length = 0;     // payload bytes
};

// "ZQFR", the format code, width, height, timestamp and payload length.
std::array<std::uint8_t, kHeaderSize> encode_header(const FrameHeader& header);

}  // namespace zqlink::protocol
