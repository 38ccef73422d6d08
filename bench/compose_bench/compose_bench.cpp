// One 1080 x 1920 output frame composed on the processor with a camera, a
// clip and the overlay, the camera's green key on; beside it a plain copy of
// the same bytes as the floor. Target: at most 8 ms a frame on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "player/compose/composer.hpp"
#include "player/frame/output.hpp"

namespace {

using player::frame::kBgraBytes;

// A camera picture with a noisy key-green wall behind a person-sized block,
// so that the key's slow path runs on part of the frame, as it does live.
vcam_core::DecodedFrame camera_frame() {
  vcam_core::DecodedFrame f;
  f.width = 1920;
  f.height = 1080;
  f.data.resize(std::size_t{f.width} * f.height * 4);
  std::uint32_t noise = 12345;
  auto jitter = [&noise](int v) {  // +-6, as a camera's sensor noise
    noise = noise * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(std::clamp(v + static_cast<int>(noise >> 28) - 6, 0, 255));
  };
  for (std::uint32_t y = 0; y < f.height; ++y)
    for (std::uint32_t x = 0; x < f.width; ++x) {
      std::uint8_t* p = f.data.data() + (std::size_t{y} * f.width + x) * 4;
      const bool person = x > 700 && x < 1200 && y > 200;
      p[0] = jitter(person ? 90 : 51), p[1] = jitter(person ? 110 : 217), p[2] = jitter(person ? 180 : 0);
      p[3] = 255;
    }
  return f;
}

vcam_core::DecodedFrame clip_frame() {
  vcam_core::DecodedFrame f;
  f.width = 720;
  f.height = 1280;
  f.data.assign(std::size_t{f.width} * f.height * 4, 0);
  for (std::size_t i = 0; i < f.data.size(); i += 4) f.data[i + 1] = (i / 4) % 3 == 0 ? 217 : 40, f.data[i + 3] = 255;
  return f;
}

void BM_ProcessorFrame(benchmark::State& state) {
  player::compose::ComposerOptions options;
  player::compose::Composer composer(std::move(options));
  player::look::Look look;
  look.green.on = true;
  look.brightness = 10;
  composer.camera_layer().set(look);
  {
    auto& overlay = *composer.overlay();
    std::lock_guard lock(overlay.mutex);
    overlay.seq = 1;
    overlay.rgba.assign(kBgraBytes, 0);
    for (std::size_t i = 0; i < 200 * 1080 * 4; i += 4) overlay.rgba[i] = overlay.rgba[i + 3] = 200;
  }
  const auto camera = camera_frame();
  const auto clip = clip_frame();
  composer.new_clip(true);
  for (auto _ : state) {
    auto made = composer.compose(&camera, &clip, 200, true, false);
    benchmark::DoNotOptimize(made);
  }
}
BENCHMARK(BM_ProcessorFrame)->Unit(benchmark::kMillisecond);

// The floor: copying the BGRA frame's bytes once.
void BM_PlainCopy(benchmark::State& state) {
  std::vector<std::uint8_t> src(kBgraBytes, 1), dst(kBgraBytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kBgraBytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
