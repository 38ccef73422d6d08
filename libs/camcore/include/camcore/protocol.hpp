#pragma once
// The camera socket's messages. Every message is one packet of a
// SOCK_SEQPACKET socket: a 32-bit type, then fixed little-endian fields. A
// `Buffer` carries one file descriptor (the surface's memfd); it is sent once
// per surface and connection, after which `Frame` messages name the surface.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace camcore::wire {

inline constexpr std::uint32_t kMagic = 0x4d435a5a;  // "ZZCM"
inline constexpr std::uint32_t kVersion = 1;
// Every message fits; a larger packet is malformed.
inline constexpr std::size_t kMaxMessage = 64;

enum class Role : std::uint32_t { sink = 1, source = 2, control = 3 };

// Client to daemon, first message of every connection.
struct Hello {
  Role role = Role::control;
};
// Daemon to client, the answer to `Hello`.
struct Welcome {
  std::int32_t activeFormatIndex = 0;
  std::uint32_t sinkQueueSize = 0;
};
// Either way: announces a surface; carries its memfd.
struct Buffer {
  std::uint64_t id = 0;
  std::uint32_t width = 0, height = 0, stride = 0, pixelFormat = 0;
};
// Either way: a frame is in surface `id`; time 0 means none (writer) and is
// the presentation time in monotonic nanoseconds (reader).
struct Frame {
  std::uint64_t id = 0;
  std::uint64_t timeNs = 0;
};
// Daemon to writer: the frame in `id` left the sink queue.
struct Taken {
  std::uint64_t id = 0;
};
// Either way: the receiver of a frame is done with the surface.
struct Release {
  std::uint64_t id = 0;
};
// Either way: the surface will not be named again; drop its mapping.
struct Forget {
  std::uint64_t id = 0;
};
// Reader to daemon: choose the active format (an index into the formats).
struct SetFormat {
  std::int32_t index = 0;
};
// Any client to daemon: ask for `Properties`.
struct Query {};
struct Properties {
  std::int32_t activeFormatIndex = 0;
  std::uint64_t clients = 0, frames = 0, live = 0;
};
// Daemon to writer: a surface or frame was refused (a FrameError raw value);
// the daemon closes the connection after it.
struct Refused {
  std::int32_t code = 0;
};

using Message = std::variant<Hello, Welcome, Buffer, Frame, Taken, Release, Forget, SetFormat, Query, Properties, Refused>;

std::vector<std::uint8_t> encode(const Message& message);
// Exact length, known type, known role; the error text says what was wrong.
std::expected<Message, std::string> decode(std::span<const std::uint8_t> packet);

}  // namespace camcore::wire
