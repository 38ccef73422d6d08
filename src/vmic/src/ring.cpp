/*
 * Turns interleaved stereo floats into the format the mapped header names and lays them into a
 * circular byte area. Ring::adopt reads the header once and keeps its values; write encodes each
 * frame through put and then publishes the new position, while silence clears the samples without
 * moving it.
 */
#include "vmic/ring.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "base/numeric.hpp"

namespace vmic {

std::optional<Ring> Ring::adopt(Mapping mapping) {
  if (mapping.load(header::magic) != kMagic) return std::nullopt;
  const std::uint32_t capacity = mapping.load(header::capacity);
  if (capacity == 0 || capacity > kDataBytes) return std::nullopt;
  std::uint32_t channels = mapping.load(header::channels);
  // Odd channels, bits or index fall back to 2, 16 and 0; only the magic and the capacity can
  // refuse a ring.
  if (channels < 1 || channels > 8) channels = 2;
  std::uint32_t bits = mapping.load(header::bits);
  if (bits != 16 && bits != 24 && bits != 32) bits = 16;
  std::uint32_t position = mapping.load(header::write_index);
  if (position >= capacity) position = 0;
  return Ring(std::move(mapping), capacity, channels, bits, position);
}

void Ring::put(float value) {
  // std::clamp would hand NaN through, so it becomes silence first.
  value = std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f);
  unsigned char bytes[4];
  if (bits_ == 32) {
    std::memcpy(bytes, &value, 4);
  } else if (bits_ == 24) {
    const auto wide = base::saturate_cast<std::int32_t>(value * 8'388'607.0f);
    std::memcpy(bytes, &wide, 4);  // the low three bytes, little-endian
  } else {
    const auto narrow = base::saturate_cast<std::int16_t>(value * 32'767.0f);
    std::memcpy(bytes, &narrow, 2);
  }
  std::byte* data = mapping_.data();
  for (std::uint32_t i = 0; i < bits_ / 8; ++i) {
    data[position_] = std::byte{bytes[i]};
    // Wrapping after each byte lets a sample straddle the end, whatever the capacity.
    if (++position_ == capacity_) position_ = 0;
  }
}

void Ring::write(std::span<const float> samples) {
  // A trailing half frame is dropped: 5 samples give two frames.
  for (std::size_t frame = 0; frame + 1 < samples.size(); frame += 2) {
    const float left = samples[frame], right = samples[frame + 1];
    if (channels_ == 1) {
      put((left + right) * 0.5f);
      continue;
    }
    put(left);
    put(right);
    for (std::uint32_t extra = 2; extra < channels_; ++extra) put(0.0f);
  }
  // One aligned 32-bit release store after the samples: a reader that sees
  // this index finds the bytes before it in place.
  auto* index = reinterpret_cast<std::uint32_t*>(mapping_.bytes() + header::write_index);
  std::atomic_ref<std::uint32_t>(*index).store(position_, std::memory_order_release);
}

void Ring::silence() { std::memset(mapping_.data(), 0, capacity_); }

}  // namespace vmic
