#pragma once
// The writer of the virtual-microphone ring file. An outside audio driver maps
// the same file and serves its audio to other programs as the system
// microphone "Zarnell Zovuzo Mic"; it follows the header's write index alone.
#include <cstdint>
#include <optional>
#include <span>

#include "vmic/mapping.hpp"

namespace vmic {

class Ring {
 public:
  // Reads the header back from `mapping` and takes the ring's format from it:
  // nothing when the magic is wrong or the capacity is 0 or too large;
  // channels outside 1 to 8 count as 2, bits other than 16, 24 or 32 as 16,
  // and a write index past the capacity as 0.
  static std::optional<Ring> adopt(Mapping mapping);

  // Appends the whole stereo frames of `samples` (an odd last value is
  // ignored) in the ring's format, then publishes the write index. Each value
  // is clamped to -1..1 and a NaN stored as 0. Allocates nothing.
  void write(std::span<const float> samples);

  // Zeroes the whole data area (the index stays).
  void silence();

  std::uint32_t capacity() const { return capacity_; }
  std::uint32_t channels() const { return channels_; }
  std::uint32_t bits() const { return bits_; }
  std::uint32_t position() const { return position_; }

 private:
  Ring(Mapping mapping, std::uint32_t capacity, std::uint32_t channels, std::uint32_t bits, std::uint32_t position)
      : mapping_(std::move(mapping)), capacity_(capacity), channels_(channels), bits_(bits), position_(position) {}
  void put(float value);

  Mapping mapping_;
  std::uint32_t capacity_;
  std::uint32_t channels_;
  std::uint32_t bits_;
  std::uint32_t position_;
};

}  // namespace vmic
