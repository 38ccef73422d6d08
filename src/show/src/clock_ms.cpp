/*
 * Counts whole milliseconds of steady time from the first call of `EPOCH`, whose local static
 * fixes the start once for all threads.
 */
#include "show/clock_ms.hpp"

namespace show::clock_ms {

std::chrono::steady_clock::time_point EPOCH() {
  static const std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
  return epoch;
}

std::uint64_t now() {
  const auto since = std::chrono::steady_clock::now() - EPOCH();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace show::clock_ms
