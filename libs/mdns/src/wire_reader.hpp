#pragma once
// Bounds-checked reading of a DNS packet: every read gives none rather than
// step outside the packet.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "mdns/message.hpp"

namespace mdns {

class WireReader {
 public:
  explicit WireReader(std::span<const std::uint8_t> packet) : packet_(packet) {}

  std::optional<std::uint8_t> u8();
  std::optional<std::uint16_t> u16();
  std::optional<std::uint32_t> u32();
  std::optional<std::string> bytes(std::size_t count);
  void skip(std::size_t count) { offset_ = std::min(packet_.size(), offset_ + count); }
  // A possibly compressed name. Pointers must point backwards (which rules
  // out loops), labels are at most 63 bytes and the name at most 255.
  std::optional<Name> name();

  std::size_t offset() const { return offset_; }
  std::size_t remaining() const { return packet_.size() - offset_; }

 private:
  std::span<const std::uint8_t> packet_;
  std::size_t offset_ = 0;
};

}  // namespace mdns
