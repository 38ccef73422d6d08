#include "wire_reader.hpp"

namespace mdns {
namespace {

constexpr std::size_t kMaxName = 255;

}  // namespace

std::optional<std::uint8_t> WireReader::u8() {
  if (remaining() < 1) return std::nullopt;
  return packet_[offset_++];
}

std::optional<std::uint16_t> WireReader::u16() {
  if (remaining() < 2) return std::nullopt;
  const auto v = static_cast<std::uint16_t>(packet_[offset_] << 8 | packet_[offset_ + 1]);
  offset_ += 2;
  return v;
}

std::optional<std::uint32_t> WireReader::u32() {
  auto high = u16();
  if (!high) return std::nullopt;
  auto low = u16();
  if (!low) return std::nullopt;
  return std::uint32_t{*high} << 16 | *low;
}

std::optional<std::string> WireReader::bytes(std::size_t count) {
  if (remaining() < count) return std::nullopt;
  std::string out(reinterpret_cast<const char*>(packet_.data() + offset_), count);
  offset_ += count;
  return out;
}

std::optional<Name> WireReader::name() {
  Name name;
  std::size_t at = offset_;
  std::optional<std::size_t> resume;  // where reading goes on after the first pointer
  std::size_t wire_length = 1;        // the root's zero byte
  while (true) {
    if (at >= packet_.size()) return std::nullopt;
    const std::uint8_t length = packet_[at];
    if ((length & 0xC0) == 0xC0) {
      if (at + 1 >= packet_.size()) return std::nullopt;
      const std::size_t target = std::size_t{length & 0x3Fu} << 8 | packet_[at + 1];
      // Only backward pointers: every jump moves strictly earlier, so no loop.
      if (target >= at) return std::nullopt;
      if (!resume) resume = at + 2;
      at = target;
      continue;
    }
    // 0x40 and 0x80 are reserved label kinds; they also cover every length
    // over 63, so a label that passes is never longer.
    if ((length & 0xC0) != 0) return std::nullopt;
    if (length == 0) {
      offset_ = resume ? *resume : at + 1;
      return name;
    }
    wire_length += 1 + length;
    if (wire_length > kMaxName || at + 1 + length > packet_.size()) return std::nullopt;
    name.labels.emplace_back(reinterpret_cast<const char*>(packet_.data() + at + 1), length);
    at += 1 + length;
  }
}

}  // namespace mdns
