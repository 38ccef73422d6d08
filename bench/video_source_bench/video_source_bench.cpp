// Pictures per second through the video source over a 3 s 1080p H.264 clip:
// each `frame_at` asks for the next frame period as soon as the previous one
// returns, so the worker, its queue and the buffer recycling are all that
// stand between the caller and the decoder. Beside it, the bare decoder loop
// over the same file. The source should reach at least 0.9 times the bare
// decoder's rate.
#include <benchmark/benchmark.h>

#include <optional>

#include "../bare_decoder_loop.hpp"
#include "test_support/from_program.hpp"
#include "video/video_source.hpp"

namespace {

const std::string kFixture = test_support::from_program(ZZ_VIDEO_FIXTURE);

void BM_BareDecoder(benchmark::State& state) { bare_decoder_loop(state, kFixture.c_str()); }

void BM_VideoSourceFrameAt(benchmark::State& state) {
  std::int64_t pictures = 0;
  base::ThreadKeeper threads;
  for (auto _ : state) {
    auto opened = video::VideoSource::open(kFixture, threads);
    if (!opened) {
      state.SkipWithError(opened.error().display().c_str());
      return;
    }
    std::optional<video::VideoSource> source(std::move(*opened));
    const video::VideoInfo info = source->info();
    const double period = static_cast<double>(info.fps_den) / info.fps_num;
    std::int64_t last = -1;
    for (std::int64_t i = 0;; ++i) {
      // The middle of frame i, clear of rounding at the frame's edges.
      auto frame = source->frame_at((static_cast<double>(i) + 0.5) * period);
      if (!frame) {
        state.SkipWithError(frame.error().display().c_str());
        return;
      }
      // Past the end the last frame comes back again.
      if ((*frame)->pts == last) break;
      last = (*frame)->pts;
      benchmark::DoNotOptimize((*frame)->data.data());
      ++pictures;
    }
    // The worker is let go with the source; the next round starts without it.
    state.PauseTiming();
    source.reset();
    threads.join_all();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(pictures);
}

BENCHMARK(BM_BareDecoder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);
BENCHMARK(BM_VideoSourceFrameAt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
