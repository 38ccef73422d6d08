/*
 * Gives microseconds on the steady clock, counted from the first use of EPOCH, so values from
 * different processes do not share a zero.
 */
#include "show_link/media/clock.hpp"

namespace show_link::media::now_us {

std::chrono::steady_clock::time_point EPOCH() {
  static const std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();
  return epoch;
}

std::uint64_t now() {
  const auto since = std::chrono::steady_clock::now() - EPOCH();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

}  // namespace show_link::media::now_us
