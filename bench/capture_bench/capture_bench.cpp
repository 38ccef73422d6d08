// One grab of a 1920 x 1080 display, converted to B, G, R, A, on an X server
// of its own, beside a plain copy of the same bytes as the floor.
// Milliseconds a picture.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "test_support/x_server.hpp"
#include "x11capture/enumerate.hpp"
#include "x11capture/grab.hpp"

namespace {

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr std::size_t kBgraBytes = std::size_t{kWidth} * kHeight * 4;

void BM_GrabDisplay(benchmark::State& state) {
  test_support::XServer server(kWidth, kHeight);
  const auto monitors = x11capture::monitors();
  if (monitors.empty()) return state.SkipWithError("no monitor");
  auto grabber = x11capture::Grabber::display(monitors[0].output);
  if (!grabber) return state.SkipWithError("the display did not open");
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0, height = 0;
  for (auto _ : state) {
    if (!(*grabber)->grab(pixels, width, height)) return state.SkipWithError("a grab failed");
    benchmark::DoNotOptimize(pixels.data());
  }
  if (width != kWidth || height != kHeight) state.SkipWithError("the picture has another size");
}

void BM_MemcpyDisplay(benchmark::State& state) {
  const std::vector<std::uint8_t> src(kBgraBytes, 7);
  std::vector<std::uint8_t> out(kBgraBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), src.data(), kBgraBytes);
    benchmark::DoNotOptimize(out.data());
  }
}

}  // namespace

BENCHMARK(BM_GrabDisplay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyDisplay)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
