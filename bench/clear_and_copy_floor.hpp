#pragma once
// The floor that drawing benchmarks are measured against: clearing one RGBA
// buffer of the frame's size and copying it once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

inline void clear_and_copy_floor(benchmark::State& state, std::size_t bytes) {
  std::vector<std::uint8_t> a(bytes), b(a.size());
  for (auto _ : state) {
    std::ranges::fill(a, std::uint8_t{0});
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}
