#pragma once
// The wait between dial rounds: a base that grows after a failure, plus up
// to a quarter of it as jitter.
#include <chrono>
#include <cstdint>

#include "show_link/driver/config.hpp"

namespace show_link::driver {

// base × (1 + r / 262140): the first base while `failures` is 0, the second after.
std::chrono::microseconds backoff_delay(std::uint32_t failures, std::uint16_t r, const Timings& timings);

// A 16-bit value from the system's random source (0 if it fails: the jitter
// only spreads redials).
std::uint16_t jitter_value();

}  // namespace show_link::driver
