#pragma once
// The sound stream's microsecond clock, process-wide: the studio stamps its
// hello datagrams with it.
#include <chrono>
#include <cstdint>

namespace show_link::media::now_us {

// The origin instant of the clock, taken at its first use.
std::chrono::steady_clock::time_point EPOCH();

// Whole microseconds since EPOCH().
std::uint64_t now();

}  // namespace show_link::media::now_us
