/*
 * Checks an audio message's little-endian header and decodes the 32-bit float samples behind it.
 * read copies no samples: the block views the message, which must outlive it.
 */
#include "show_link/media/audio_block.hpp"

#include <algorithm>
#include <bit>

namespace show_link::media {

std::optional<AudioBlock> AudioBlock::read(std::span<const std::uint8_t> message) {
  if (message.size() < kHeaderSize) return std::nullopt;
  const std::uint32_t rate = std::uint32_t{message[0]} | std::uint32_t{message[1]} << 8 |
                             std::uint32_t{message[2]} << 16 | std::uint32_t{message[3]} << 24;
  const std::uint8_t channels = message[4];
  const std::uint8_t format = message[5];
  const auto frames = static_cast<std::uint16_t>(message[6] | message[7] << 8);
  // The size must match exactly: 2 channels of 480 frames need 4 * 2 * 480 = 3840 bytes after the
  // header. Zero frames pass with a bare header.
  if (format != kFloat32 || channels < 1 || message.size() != kHeaderSize + std::size_t{4} * channels * frames)
    return std::nullopt;
  return AudioBlock{.rate = rate, .channels = channels, .frames = frames, .sample_bytes = message.subspan(kHeaderSize)};
}

std::size_t AudioBlock::samples(std::span<float> destination) const {
  const std::size_t n = std::min(sample_bytes.size() / 4, destination.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t* at = sample_bytes.data() + 4 * i;
    const std::uint32_t bits = std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
                               std::uint32_t{at[3]} << 24;
    // Building the bits byte by byte keeps this independent of the host's byte order and of
    // alignment.
    destination[i] = std::bit_cast<float>(bits);
  }
  return n;
}

}  // namespace show_link::media
