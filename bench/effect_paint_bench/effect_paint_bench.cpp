// The pulse power's blend of the effect picture over the 1080 x 1920 overlay
// frame at opacity 0.8, with half of the picture transparent, beside a plain
// copy of the frame's bytes as the floor. It runs on the overlay thread for
// every frame while a pulse shows; it should take at most five copies' time.
// Milliseconds a frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "powers/effect.hpp"

namespace {

constexpr std::size_t kBytes = std::size_t{powers::effect::kWidth} * powers::effect::kHeight * 4;

// Noisy premultiplied pixels; with `holes`, every other run of 64 pixels is
// fully transparent, so half the picture is skipped.
std::vector<std::uint8_t> noise(bool holes) {
  std::vector<std::uint8_t> bytes(kBytes);
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < kBytes; i += 4) {
    state = state * 1664525u + 1013904223u;
    const auto alpha = static_cast<std::uint8_t>(holes && (i / 4 / 64) % 2 ? 0 : state >> 24);
    for (std::size_t c = 0; c < 3; ++c) bytes[i + c] = static_cast<std::uint8_t>((state >> (8 * c)) % (alpha + 1u));
    bytes[i + 3] = alpha;
  }
  return bytes;
}

void BM_PaintPulse(benchmark::State& state) {
  const auto picture = noise(true);
  const auto frame = noise(false);
  std::vector<std::uint8_t> out(kBytes);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(out.data(), frame.data(), kBytes);
    state.ResumeTiming();
    powers::effect::paint(out, picture, 0.8f);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

void BM_CopyFrame(benchmark::State& state) {
  const auto frame = noise(false);
  std::vector<std::uint8_t> out(kBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), frame.data(), kBytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_PaintPulse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
