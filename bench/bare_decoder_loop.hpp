#pragma once
// The floor that video benchmarks are measured against: our decoder opening
// `fixture` and copying out every picture as NV12, once per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "video/av_decoder.hpp"

inline void bare_decoder_loop(benchmark::State& state, const char* fixture) {
  std::int64_t pictures = 0;
  std::vector<std::uint8_t> frame;
  for (auto _ : state) {
    auto decoder = video::av::AvDecoder::open(fixture);
    if (!decoder) {
      state.SkipWithError(decoder.error().display().c_str());
      return;
    }
    for (;;) {
      auto next = (*decoder)->next(frame);
      if (!next || !*next) break;
      benchmark::DoNotOptimize(frame.data());
      ++pictures;
    }
  }
  state.SetItemsProcessed(pictures);
}
