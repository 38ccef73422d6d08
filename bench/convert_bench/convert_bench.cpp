// Webcam frames of 1920 x 1080 converted from YUYV and NV12 to BGRA, the
// studio's 1080 x 1920 portrait output converted from BGRA to NV12, beside a
// plain copy of the BGRA frame's bytes as the floor. Milliseconds a frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "vcam_core/nv12.hpp"
#include "vcam_core/yuv_to_bgra.hpp"
#include "webcam/convert.hpp"

namespace {

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;
constexpr std::size_t kBgraBytes = std::size_t{kWidth} * kHeight * 4;

// Noisy bytes, so no branch or clamp is always taken the same way.
std::vector<std::uint8_t> noise(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t state = 12345;
  for (auto& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

void BM_YuyvToBgra(benchmark::State& state) {
  const auto src = noise(std::size_t{kWidth} * kHeight * 2);
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    auto ok = webcam::yuyv_to_bgra(src, kWidth, kHeight, kWidth * 2, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_Nv12ToBgra(benchmark::State& state) {
  const auto src = noise(std::size_t{kWidth} * kHeight * 3 / 2);
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    auto ok = vcam_core::nv12_to_bgra(src, kWidth, kHeight, kWidth, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
}

// The virtual camera's frame, converted once per studio frame.
void BM_BgraToNv12Portrait(benchmark::State& state) {
  const auto src = noise(kBgraBytes);
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    auto ok = vcam_core::bgra_to_nv12(src, kHeight, kWidth, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_MemcpyBgraFrame(benchmark::State& state) {
  const auto src = noise(kBgraBytes);
  std::vector<std::uint8_t> out(kBgraBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), src.data(), kBgraBytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_YuyvToBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nv12ToBgra)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BgraToNv12Portrait)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyBgraFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
