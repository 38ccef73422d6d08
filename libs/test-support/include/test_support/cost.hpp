#pragma once
// What one call costs: its wall time and how far it raised the process's
// peak resident memory. The peak only grows, so a call that stays below the
// peak of earlier work shows no growth; a bound on the growth still catches a
// call that takes far more than everything before it.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <utility>

namespace test_support {

struct Cost {
  std::chrono::milliseconds time{0};
  std::uint64_t peak_growth_bytes = 0;
};

inline std::uint64_t peak_resident_bytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

template <typename Call>
Cost cost_of(Call&& call) {
  const std::uint64_t peak_before = peak_resident_bytes();
  const auto start = std::chrono::steady_clock::now();
  std::forward<Call>(call)();
  Cost cost;
  cost.time = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  cost.peak_growth_bytes = peak_resident_bytes() - peak_before;
  return cost;
}

}  // namespace test_support
