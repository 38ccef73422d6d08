#pragma once
// The pack's delta-coded channels: per frame an i16 stored as a low-byte
// plane and a high-byte plane, predicted linearly from the two values before
// it within the same take (the prediction restarts at every take).
#include <cstddef>
#include <cstdint>
#include <span>

#include "character/dance/library.hpp"

namespace character::dance::detail {

// Three channels x, y, z back to back (6 × frames bytes), decoded together:
// calls sink(frame, x, y, z) for every frame in order.
template <typename Sink>
void decode_channels(std::span<const std::byte> bytes, std::span<const Take> takes, std::size_t frames, Sink&& sink) {
  const auto raw = [&](std::size_t channel, std::size_t i) {
    const std::size_t lo = 2 * channel * frames + i;
    return static_cast<std::uint16_t>(std::to_integer<std::uint16_t>(bytes[lo]) |
                                      std::to_integer<std::uint16_t>(bytes[lo + frames]) << 8);
  };
  std::size_t i = 0;
  for (const Take& take : takes) {
    std::uint16_t before[3] = {}, last[3] = {};
    for (std::uint32_t k = 0; k < take.frames; ++k, ++i) {
      std::int16_t value[3];
      for (std::size_t c = 0; c < 3; ++c) {
        const auto v = static_cast<std::uint16_t>(raw(c, i) + 2 * last[c] - before[c]);
        before[c] = last[c];
        last[c] = v;
        value[c] = static_cast<std::int16_t>(v);
      }
      sink(i, value[0], value[1], value[2]);
    }
  }
}

// A rotation vector sample, each component spanning ±pi × 2^exponent
// radians in 65535 steps, as a unit quaternion.
math::Quat rotation_from_vector(std::int16_t x, std::int16_t y, std::int16_t z, std::uint8_t exponent);

}  // namespace character::dance::detail
