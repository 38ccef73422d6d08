/*
 * Turns messages into packets and back. A packet is a 4-byte type number followed by the message's
 * fields, low byte first and without padding. The field lists drive writing, reading and the
 * expected size alike, so the three can't drift apart. Decoding checks the type and the exact
 * length before any field is read, because the reader itself checks no bounds.
 */
#include "camcore/protocol.hpp"

#include <cstring>
#include <fmt/format.h>

namespace camcore::wire {
namespace {

// Type numbers are the variant's indexes plus one.
template <typename T>
constexpr std::uint32_t type_of() {
  // Reordering the variant's alternatives, or inserting one before the end, therefore changes the
  // numbers on the wire.
  return static_cast<std::uint32_t>(Message(T{}).index()) + 1;
}

// Writes the low byte first on every machine: a 32-bit 0x0102 becomes 02 01 00 00. Negative values
// keep their two's complement bytes.
class Writer {
 public:
  explicit Writer(std::uint32_t type) { put(type); }
  template <typename T>
  void put(T value) {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>);
    for (std::size_t i = 0; i < sizeof(T); ++i)
      bytes_.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
  }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Mirrors Writer. It does not check for the end of the packet; callers must have compared the
// length first.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  template <typename T>
  T get() {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<std::uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += sizeof(T);
    return static_cast<T>(value);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

// Fields of each message, in wire order; one table serves both directions.
template <typename Fn>
void fields(Hello& m, Fn&& f) {
  // Magic and version are not part of the struct. Encoding writes the constants; decoding
  // overwrites these locals with what arrived, and a mismatch sets the role to 0, which decode
  // then rejects.
  std::uint32_t magic = kMagic, version = kVersion;
  f(magic), f(version), f(m.role);
  if (magic != kMagic || version != kVersion) m.role = static_cast<Role>(0);
}
template <typename Fn> void fields(Welcome& m, Fn&& f) { f(m.activeFormatIndex), f(m.sinkQueueSize); }
template <typename Fn> void fields(Buffer& m, Fn&& f) { f(m.id), f(m.width), f(m.height), f(m.stride), f(m.pixelFormat); }
template <typename Fn> void fields(Frame& m, Fn&& f) { f(m.id), f(m.timeNs); }
template <typename Fn> void fields(Taken& m, Fn&& f) { f(m.id); }
template <typename Fn> void fields(Release& m, Fn&& f) { f(m.id); }
template <typename Fn> void fields(Forget& m, Fn&& f) { f(m.id); }
template <typename Fn> void fields(SetFormat& m, Fn&& f) { f(m.index); }
template <typename Fn> void fields(Query&, Fn&&) {}
template <typename Fn> void fields(Properties& m, Fn&& f) { f(m.activeFormatIndex), f(m.clients), f(m.frames), f(m.live); }
template <typename Fn> void fields(Refused& m, Fn&& f) { f(m.code); }

// Counts by running the field list over an empty message, starting from the 4 bytes of the type.
// Query has no fields and is exactly 4 bytes long.
template <typename T>
std::size_t size_of() {
  T probe{};
  std::size_t size = 4;
  fields(probe, [&](auto& field) { size += sizeof(field); });
  return size;
}

}  // namespace

std::vector<std::uint8_t> encode(const Message& message) {
  return std::visit(
      [](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        // The field lists take a mutable reference because decoding fills the fields, so encoding
        // works on a copy.
        T copy = m;
        Writer w(type_of<T>());
        fields(copy, [&](auto& field) { w.put(field); });
        return w.take();
      },
      message);
}

std::expected<Message, std::string> decode(std::span<const std::uint8_t> packet) {
  if (packet.size() < 4) return std::unexpected(fmt::format("message of {} bytes is too short", packet.size()));
  const std::uint32_t type = Reader(packet).get<std::uint32_t>();
  // Numbers start at 1, so 0 matches no message.
  if (type == 0 || type > std::variant_size_v<Message>)
    return std::unexpected(fmt::format("unknown message type {}", type));
  Message message;
  // Carries a failure out of the lambda below, whose return can't leave decode.
  std::string error;
  // Turns the runtime type number into a compile-time type: the fold compares it with each
  // alternative's number, and the one match decodes the packet.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((type == I + 1 ? (void)(
         [&] {
           using T = std::variant_alternative_t<I, Message>;
           // Requires the exact size, which keeps every read below in bounds and rejects trailing
           // bytes.
           if (packet.size() != size_of<T>()) {
             error = fmt::format("message type {} has {} bytes, expected {}", type, packet.size(), size_of<T>());
             return;
           }
           Reader r(packet);
           // Steps over the type number, which was read above.
           r.get<std::uint32_t>();
           T m{};
           fields(m, [&](auto& field) { field = r.get<std::decay_t<decltype(field)>>(); });
           message = m;
         }())
                     : (void)0),
     ...);
  }(std::make_index_sequence<std::variant_size_v<Message>>{});
  if (!error.empty()) return std::unexpected(error);
  // The cast from the wire lets any number into the enum, so the range is checked here, the 0 left
  // by a wrong magic or version included.
  if (const auto* hello = std::get_if<Hello>(&message)) {
    const auto role = static_cast<std::uint32_t>(hello->role);
    if (role < 1 || role > 3) return std::unexpected(std::string("hello with an unknown role or version"));
  }
  return message;
}

}  // namespace camcore::wire
