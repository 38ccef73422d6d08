// The vision work of one camera frame as the studio spreads it: the
// segmentation net at 256 x 144 and the pose net at 192 x 192 with the
// embedded trained weights, each on a thread of its own as their workers run
// them, while the compose thread blurs a 1080 x 1920 NV12 frame at the
// strongest amount; wall-clock ms per frame, on the processor's best path.
// Run under `taskset -c 0,1` for two cores. Target: at most half the 33 ms
// frame budget there. The parts alone: bench/tinynet_bench and
// bench/vision_kernels_bench.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "player/blur/blur.hpp"
#include "tinynet/nets/movenet.hpp"
#include "tinynet/nets/selfie.hpp"
#include "tinynet_weights/embedded.hpp"

namespace {

std::vector<std::uint8_t> noise_bytes(std::size_t n) {
  std::mt19937 gen(5);
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) b = static_cast<std::uint8_t>(gen());
  return v;
}

void BM_CutPoseAndBlurOneFrame(benchmark::State& state) {
  const auto isa = tinynet::kernels::Isa::detect();
  auto cut = tinynet::nets::selfie::Selfie::create(tinynet_weights::selfie(), isa);
  auto pose = tinynet::nets::movenet::Movenet::create(tinynet_weights::movenet(), isa, 1);
  if (!cut || !pose) {
    state.SkipWithError("the embedded weights do not load");
    return;
  }
  constexpr std::uint32_t kWidth = 1080, kHeight = 1920;
  const auto camera = noise_bytes(std::size_t{kWidth} * kHeight * 3 / 2);
  const auto cut_rgb = noise_bytes(256 * 144 * 3), pose_rgb = noise_bytes(192 * 192 * 3);
  std::vector<float> mask(256 * 144);
  vcam_core::DecodedFrame copy{.data = camera, .width = kWidth, .height = kHeight,
                               .format = vcam_core::PixelFormat::Nv12};
  for (auto _ : state) {
    std::jthread cutting([&] { cut->run_sized(cut_rgb, 256, 144, mask); });
    std::jthread posing([&] { benchmark::DoNotOptimize(pose->run(pose_rgb)); });
    std::memcpy(copy.data.data(), camera.data(), camera.size());
    player::blur::blur_whole(copy, 128);  // takes the AVX2 build where it can
    benchmark::DoNotOptimize(copy.data.data());
  }
}
BENCHMARK(BM_CutPoseAndBlurOneFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
