/*
 * Computes redial waits and draws their jitter.
 */
#include "backoff.hpp"

#include <array>

#include "show_link/crypto/random.hpp"

namespace show_link::driver {

std::chrono::microseconds backoff_delay(std::uint32_t failures, std::uint16_t r, const Timings& timings) {
  const std::chrono::microseconds base = failures == 0 ? timings.backoff_first : timings.backoff;
  // The divisor is 4 × 65535: with r = 65535 a base of 1000000 µs becomes 1250000. Multiplying
  // first keeps the integer division from losing the jitter.
  return base + base * r / 262140;
}

std::uint16_t jitter_value() {
  std::array<std::uint8_t, 2> bytes{};
  if (!crypto::random_bytes(bytes)) return 0;
  return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

}  // namespace show_link::driver
