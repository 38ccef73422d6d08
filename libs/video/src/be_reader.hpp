#pragma once
// Bounds-checked big-endian reads over a box payload: every read names its
// offset and comes back empty when any of its bytes lie past the end.
#include <cstdint>
#include <optional>
#include <span>

namespace video::mp4 {

class BeReader {
 public:
  explicit BeReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  std::span<const std::uint8_t> bytes() const { return bytes_; }
  // Whether `count` bytes from `offset` lie inside (no overflow).
  bool holds(std::uint64_t offset, std::uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }

  std::optional<std::uint8_t> u8(std::uint64_t at) const { return read<std::uint8_t>(at); }
  std::optional<std::uint16_t> u16(std::uint64_t at) const { return read<std::uint16_t>(at); }
  std::optional<std::uint32_t> u32(std::uint64_t at) const { return read<std::uint32_t>(at); }
  std::optional<std::uint64_t> u64(std::uint64_t at) const { return read<std::uint64_t>(at); }
  // `count` bytes from `offset`, when they lie inside.
  std::optional<std::span<const std::uint8_t>> slice(std::uint64_t offset, std::uint64_t count) const {
    if (!holds(offset, count)) return std::nullopt;
    return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(count));
  }

 private:
  template <typename T>
  std::optional<T> read(std::uint64_t at) const {
    if (!holds(at, sizeof(T))) return std::nullopt;
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>((value << 8) | bytes_[at + i]);
    return value;
  }
  std::span<const std::uint8_t> bytes_;
};

}  // namespace video::mp4
