#pragma once
// The shared memory mapping of the ring file: its first 262,176 bytes, the
// 32-byte header and the data area, unmapped when the owner goes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace vmic {

inline constexpr std::size_t kHeaderBytes = 32;
inline constexpr std::uint32_t kDataBytes = 262'144;
inline constexpr std::size_t kMappedBytes = kHeaderBytes + kDataBytes;

// Header fields, byte offsets from the start of the file (little-endian u32).
// Offsets 20 and 28 are reserved and never written.
namespace header {
inline constexpr std::size_t magic = 0, capacity = 4, rate = 8, channels = 12, bits = 16, write_index = 24;
}
// "BXAM" read as a little-endian u32.
inline constexpr std::uint32_t kMagic = 0x4D415842;

class Mapping {
 public:
  // Maps the first kMappedBytes of `fd` shared, readable and writable; the
  // descriptor may be closed afterwards.
  static std::optional<Mapping> of_file(int fd);

  Mapping(Mapping&& other) noexcept : bytes_(std::exchange(other.bytes_, nullptr)) {}
  Mapping& operator=(Mapping&& other) noexcept;
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  ~Mapping();

  std::byte* bytes() const { return bytes_; }
  std::byte* data() const { return bytes_ + kHeaderBytes; }
  std::uint32_t load(std::size_t offset) const;
  void store(std::size_t offset, std::uint32_t value) const;

 private:
  explicit Mapping(std::byte* bytes) : bytes_(bytes) {}
  std::byte* bytes_;
};

}  // namespace vmic
