// One whole run of each net from the embedded weights, each path in the same
// run, in ms per run: segmentation at 256 x 144 (the cut-out's size) and pose
// at 192 x 192 on the calling thread alone, as the vision workers run them
// (target: the pose run on AVX2 at least 3x faster than on the portable path).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "tinynet/nets/movenet.hpp"
#include "tinynet/nets/selfie.hpp"
#include "tinynet_weights/embedded.hpp"

namespace {

using tinynet::kernels::Isa;

std::vector<std::uint8_t> noise_rgb(std::size_t pixels) {
  std::mt19937 gen(3);
  std::vector<std::uint8_t> rgb(pixels * 3);
  for (auto& b : rgb) b = static_cast<std::uint8_t>(gen());
  return rgb;
}

// The path of argument 0: 1 for AVX2, when this processor has it.
bool pick_isa(benchmark::State& state, Isa& isa) {
  isa = state.range(0) ? Isa::Avx2 : Isa::Scalar;
  if (isa == Isa::Avx2 && Isa::detect() != Isa::Avx2) {
    state.SkipWithError("this processor lacks AVX2 with FMA");
    return false;
  }
  return true;
}

void BM_Segmentation256x144(benchmark::State& state) {
  Isa isa = Isa::Scalar;
  if (!pick_isa(state, isa)) return;
  auto net = tinynet::nets::selfie::Selfie::create(tinynet_weights::selfie(), isa);
  if (!net) {
    state.SkipWithError("the embedded segmentation weights do not load");
    return;
  }
  const auto rgb = noise_rgb(256 * 144);
  std::vector<float> mask(256 * 144);
  for (auto _ : state) {
    net->run_sized(rgb, 256, 144, mask);
    benchmark::DoNotOptimize(mask.data());
  }
}
BENCHMARK(BM_Segmentation256x144)->ArgName("avx2")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The pose net on one thread, as the studio's pose worker builds it (its
// blocks a band of rows at a time), and on two and four (the pool's threads
// sharing each larger layer, layer by layer); wall-clock time, since the pool
// threads' work is not the caller's.
void BM_Pose192x192(benchmark::State& state) {
  Isa isa = Isa::Scalar;
  if (!pick_isa(state, isa)) return;
  const auto threads = static_cast<std::size_t>(state.range(1));
  auto net = tinynet::nets::movenet::Movenet::create(tinynet_weights::movenet(), isa, threads);
  if (!net) {
    state.SkipWithError("the embedded pose weights do not load");
    return;
  }
  const auto rgb = noise_rgb(192 * 192);
  for (auto _ : state) benchmark::DoNotOptimize(net->run(rgb));
}
BENCHMARK(BM_Pose192x192)
    ->ArgNames({"avx2", "threads"})
    ->ArgsProduct({{0, 1}, {1, 2, 4}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
