#pragma once
// One block of the Stage's sound, as a kind-1 message carries it: rate (u32),
// channels (u8), format (u8, 1 = 32-bit float), frames (u16), then the
// interleaved little-endian floats.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace show_link::media {

struct AudioBlock {
  static constexpr std::size_t kHeaderSize = 8;
  static constexpr std::uint8_t kFloat32 = 1;

  std::uint32_t rate = 0;
  std::uint8_t channels = 0;
  std::uint16_t frames = 0;
  std::span<const std::uint8_t> sample_bytes;

  // None unless the format is 1, there is a channel, and the length is
  // exactly the header and channels × frames floats.
  static std::optional<AudioBlock> read(std::span<const std::uint8_t> message);

  // Copies as many floats as there are and `destination` holds; gives how many.
  std::size_t samples(std::span<float> destination) const;
};

}  // namespace show_link::media
