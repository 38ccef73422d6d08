#pragma once
// Pictures of one colour for tests.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace test_support {

// `count` copies of `pixel` (its bytes in order), copied over twice the length
// each time: a camera-size picture in a few block copies, where a loop per
// pixel takes a second in the unoptimised sanitizer build.
inline std::vector<std::uint8_t> solid_pixels(std::span<const std::uint8_t> pixel, std::size_t count) {
  std::vector<std::uint8_t> bytes(pixel.size() * count);
  if (bytes.empty()) return bytes;
  std::ranges::copy(pixel, bytes.begin());
  for (std::size_t done = pixel.size(); done < bytes.size(); done *= 2)
    std::copy_n(bytes.begin(), std::min(done, bytes.size() - done), bytes.begin() + static_cast<std::ptrdiff_t>(done));
  return bytes;
}

}  // namespace test_support
