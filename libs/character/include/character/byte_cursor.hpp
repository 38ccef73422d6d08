#pragma once
// One bounds-checked little-endian cursor over a whole file held in memory,
// shared by the character, clip and dance pack readers. Nothing here
// allocates; a read that would pass the end fails and leaves the cursor
// where it was.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>

namespace character {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::byte> bytes) : bytes_(bytes) {}

  std::size_t offset() const { return offset_; }
  std::size_t left() const { return bytes_.size() - offset_; }
  bool at_end() const { return offset_ == bytes_.size(); }

  // Whether `count` records of `each` bytes remain, computed without
  // overflow: the check a reader makes before sizing a list from a count
  // it read.
  bool holds(std::uint64_t count, std::uint64_t each = 1) const {
    std::uint64_t total = 0;
    return !__builtin_mul_overflow(count, each, &total) && total <= left();
  }

  // Reads each value in turn (unsigned or signed integers, f32) from its
  // little-endian bytes. False, with nothing read, when the data ends first.
  template <typename... T>
  bool read(T&... values) {
    if (!holds((sizeof(T) + ... + 0))) return false;
    (read_one(values), ...);
    return true;
  }

  // The next `count` bytes, or nothing when fewer remain.
  std::optional<std::span<const std::byte>> take(std::uint64_t count) {
    if (!holds(count)) return std::nullopt;
    const auto part = bytes_.subspan(offset_, static_cast<std::size_t>(count));
    offset_ += part.size();
    return part;
  }

  bool skip(std::uint64_t count) { return take(count).has_value(); }

  // The bytes not read yet, without moving.
  std::span<const std::byte> rest() const { return bytes_.subspan(offset_); }

 private:
  template <typename T>
  void read_one(T& value) {
    static_assert(std::is_arithmetic_v<T> && std::endian::native == std::endian::little);
    std::memcpy(&value, bytes_.data() + offset_, sizeof(T));
    offset_ += sizeof(T);
  }

  std::span<const std::byte> bytes_;
  std::size_t offset_ = 0;
};

// Byte `index` of `bytes` as an unsigned number.
inline std::uint8_t byte_at(std::span<const std::byte> bytes, std::size_t index) {
  return std::to_integer<std::uint8_t>(bytes[index]);
}

}  // namespace character
