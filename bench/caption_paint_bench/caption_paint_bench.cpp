// The caption output's paint into the 1080 x 1920 overlay frame, with both
// blocks filled (two lines each, the spoken line shrunk and cut to fit), at
// full strength and 5.3 s after the last word (half way through the fade),
// beside a plain copy of the frame's bytes as the floor. The overlay thread
// paints every frame while captions show: the faded paint should take at
// most eight copies' time. Milliseconds a frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "../interleaved.hpp"

#include "caption_out/output.hpp"
#include "caption_render/render.hpp"

namespace {

constexpr std::uint64_t kT = 1'700'000'000'000'000;
constexpr std::size_t kBytes = caption_render::kFrameBytes;

live_captions::Line line_of(std::string_view text, std::uint64_t first_id) {
  live_captions::Line line;
  std::istringstream words{std::string(text)};
  std::uint64_t id = first_id;
  for (std::string word; words >> word;) line.finals.push_back({word, id++, {}, {}, 0, 0});
  return line;
}

// The latest word comes in at kT + 90 ms.
caption_out::Output& filled() {
  static caption_out::Output* const output = [] {
    auto* made = new caption_out::Output;
    made->open_view(1);
    live_captions::CaptionState state;
    state.spoken = line_of(
        "so this next song is for everybody who sent a rose tonight and for everyone who stayed up this late with us "
        "thank you so much",
        0);
    state.translated = line_of("esta canción es para todos los que enviaron una rosa esta noche gracias", 100);
    made->show(1, state, kT);
    return made;
  }();
  return *output;
}

void paint_at(benchmark::State& state, std::uint64_t now) {
  caption_out::Output& output = filled();
  std::vector<std::uint8_t> frame(kBytes);
  for (auto _ : state) {
    state.PauseTiming();
    std::memset(frame.data(), 0, kBytes);
    state.ResumeTiming();
    output.paint(frame, caption_out::kWidth, caption_out::kHeight, now);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}

void BM_PaintFull(benchmark::State& state) { paint_at(state, kT + 90'000 + 1'000'000); }
void BM_PaintFaded(benchmark::State& state) { paint_at(state, kT + 90'000 + 5'300'000); }

void BM_CopyFrame(benchmark::State& state) {
  const std::vector<std::uint8_t> frame(kBytes, 0x40);
  std::vector<std::uint8_t> out(kBytes);
  for (auto _ : state) {
    std::memcpy(out.data(), frame.data(), kBytes);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_PaintFull)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFaded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMillisecond);

// The last line: both paints against the copy, each timed in turn with the others.
void print_ratios() {
  caption_out::Output& output = filled();
  std::vector<std::uint8_t> frame(kBytes);
  const std::vector<std::uint8_t> source(kBytes, 0x40);
  const auto clear = [&] { std::memset(frame.data(), 0, kBytes); };
  constexpr int kCopies = 4;
  const auto copy = [&] {
    std::memcpy(frame.data(), source.data(), kBytes);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  };
  const auto paint = [&](std::uint64_t now) {
    output.paint(frame, caption_out::kWidth, caption_out::kHeight, now);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  };
  const bench::Work works[] = {
      {"full paint", [&] { paint(kT + 90'000 + 1'000'000); }, clear},
      {"faded paint", [&] { paint(kT + 90'000 + 5'300'000); }, clear},
      // Warmed by a first copy, and timed over a few more, as BM_CopyFrame runs warm.
      {"frame copies", [&] { for (int i = 0; i < kCopies; ++i) copy(); }, copy},
  };
  std::vector<double> ms = bench::interleaved_medians(works, 400);
  ms[2] /= kCopies;
  std::printf("medians of 400 frames in turn: full paint %.3f ms, faded paint %.3f ms, frame copy %.3f ms\n", ms[0], ms[1],
              ms[2]);
  std::printf("ratio (paint against the frame copy): faded %.2fx, full %.2fx\n", ms[1] / ms[2], ms[0] / ms[2]);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_ratios();
  return 0;
}
