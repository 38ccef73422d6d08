#pragma once
// The show's millisecond clock, process-wide: the stage link stamps the stage
// sound level with it (the show feed's `level_at`).
#include <chrono>
#include <cstdint>

namespace show::clock_ms {

// The origin instant of the clock, taken at its first use.
std::chrono::steady_clock::time_point EPOCH();

// Whole milliseconds since EPOCH().
std::uint64_t now();

}  // namespace show::clock_ms
