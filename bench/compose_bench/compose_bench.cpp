// One 1080 x 1920 output frame composed on the processor with a camera, a
// clip and the overlay, the camera's green key on; the same frame in the middle
// of a fade between two sources; beside them a plain copy of the same bytes as
// the floor. Target: at most 8 ms a frame on one core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "player/compose/composer.hpp"
#include "player/frame/output.hpp"
#include "player/transition/transition.hpp"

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

// The processor frame's composer: the camera's green key and a painted overlay band.
void set_up(player::compose::Composer& composer) {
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
}

void BM_ProcessorFrame(benchmark::State& state) {
  player::compose::ComposerOptions options;
  player::compose::Composer composer(std::move(options));
  set_up(composer);
  const auto camera = camera_frame();
  const auto clip = clip_frame();
  composer.new_clip(true);
  for (auto _ : state) {
    auto made = composer.compose(&camera, &clip, 200, true, false);
    benchmark::DoNotOptimize(made);
  }
}
BENCHMARK(BM_ProcessorFrame)->Unit(benchmark::kMillisecond);

// The processor frame while a fade from the previous source runs: the held
// clock stands still a quarter into a long fade, so every frame is blended.
void BM_BlendedFrame(benchmark::State& state) {
  const auto clock = player::clock::Clock::held();
  player::compose::ComposerOptions options;
  options.clock = clock;
  player::compose::Composer composer(std::move(options));
  set_up(composer);
  const auto camera = camera_frame();
  const auto clip = clip_frame();
  composer.new_clip(true);
  (void)composer.compose(&camera, &clip, 200, true, false);
  const std::vector<std::uint8_t> old_nv12(composer.nv12().size(), 40), old_bgra(composer.bgra().size(), 40);
  composer.set_transition(
      player::transition::Running(player::transition::kMaxMs, player::transition::Kind::Fade, old_nv12, old_bgra,
                                  clock.now() - std::chrono::milliseconds(player::transition::kMaxMs / 4)));
  for (auto _ : state) {
    auto made = composer.compose(&camera, &clip, 200, true, false);
    benchmark::DoNotOptimize(made);
  }
  if (!composer.transition_running()) state.SkipWithError("the fade ended");
}
BENCHMARK(BM_BlendedFrame)->Unit(benchmark::kMillisecond);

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
