// The hot loops of the vision features, each path in the same run: the
// pointwise convolution at two layer shapes of the pose net (target: AVX2 at
// least 3x the portable path), and the whole-frame blur of a 1080 x 1920 NV12
// camera frame at the strongest amount (target: the AVX2 build at least 2x the
// portable one), beside a plain copy of the frame as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "player/blur/blur.hpp"
#include "tinynet/kernels/gemm.hpp"

namespace {

using tinynet::kernels::Act;
using tinynet::kernels::Isa;

std::vector<float> noise_floats(std::size_t n) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (auto& f : v) f = dist(gen);
  return v;
}

std::vector<std::uint8_t> noise_bytes(std::size_t n) {
  std::mt19937 gen(11);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(gen());
  return v;
}

bool runnable(benchmark::State& state, bool avx2) {
  if (avx2 && Isa::detect() != Isa::Avx2) {
    state.SkipWithError("this processor lacks AVX2 with FMA");
    return false;
  }
  return true;
}

// Arguments: pixels per side, input channels, output channels, 1 for AVX2.
void BM_Pointwise(benchmark::State& state) {
  const auto side = static_cast<std::size_t>(state.range(0)), cin = static_cast<std::size_t>(state.range(1)),
             cout = static_cast<std::size_t>(state.range(2));
  const Isa isa = state.range(3) ? Isa::Avx2 : Isa::Scalar;
  if (!runnable(state, isa == Isa::Avx2)) return;
  const auto x = noise_floats(side * side * cin), weights = noise_floats(cin * cout), bias = noise_floats(cout);
  std::vector<float> y(side * side * cout);
  for (auto _ : state) {
    tinynet::kernels::gemm::pointwise(isa, x, cin, weights, bias, cout, Act::Relu6, y);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_Pointwise)
    ->ArgNames({"side", "cin", "cout", "avx2"})
    ->Args({48, 24, 96, 0})
    ->Args({48, 24, 96, 1})
    ->Args({12, 384, 64, 0})
    ->Args({12, 384, 64, 1})
    ->Unit(benchmark::kMicrosecond);

constexpr std::uint32_t kWidth = 1080, kHeight = 1920;
constexpr std::size_t kNv12Bytes = std::size_t{kWidth} * kHeight * 3 / 2;

// Argument: 1 for the AVX2 build. Each pass blurs a fresh copy of the frame
// in the scratch kept from the last, as the compose loop does.
void BM_BlurWholeNv12(benchmark::State& state) {
  const bool avx2 = state.range(0) != 0;
  if (avx2 && player::blur::lens_build(base::cpu_features()) != player::blur::LensBuild::Avx2) {
    state.SkipWithError("this processor lacks AVX2");
    return;
  }
  const auto camera = noise_bytes(kNv12Bytes);
  vcam_core::DecodedFrame copy{.data = camera, .width = kWidth, .height = kHeight,
                               .format = vcam_core::PixelFormat::Nv12};
  player::blur::LensScratch scratch;
  for (auto _ : state) {
    std::memcpy(copy.data.data(), camera.data(), kNv12Bytes);
    player::blur::blur_whole(copy, 128, avx2 ? player::blur::LensBuild::Avx2 : player::blur::LensBuild::Portable,
                             scratch);
    benchmark::DoNotOptimize(copy.data.data());
  }
}
BENCHMARK(BM_BlurWholeNv12)->ArgName("avx2")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CopyNv12Frame(benchmark::State& state) {
  const auto camera = noise_bytes(kNv12Bytes);
  std::vector<std::uint8_t> copy(kNv12Bytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), camera.data(), kNv12Bytes);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CopyNv12Frame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
