// One frame's asks of the world director and the face worlds, each replayed
// from bar 0: the renderer settles its override chain, then asks the pick,
// the flight, the world palette and the break. At bar 450 and at bar 4500
// (three hours into a show at 100 beats a minute), with no command and with a
// command link above a settled chain; the work grows with the bars. Beside
// them, the frame that applies a whole director file at its 256 KiB cap, one
// kind of `world` line throughout: the chain it stacks settles in time
// linear in its length. Target: such a frame stays within a frame's time
// (16.7 ms at 60 frames a second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/fx_forced.hpp"

#include "core/world_breaks.hpp"
#include "core/world_override.hpp"
#include "core/world_palette.hpp"

namespace {

using namespace core::world_director;
namespace face_worlds = core::face_worlds;

struct Frame {
  WorldDirector director;
  Roster roster{{{"prism_field", 0, 4}, {"fractal_tunnel", 1, 3}, {"march_world", 2, 1}, {"break", 0x100000, 1}}};
  face_worlds::PaletteProvider none;

  Frame() {
    director.world_palette.sets = {{"#ff2bd6"}, {"#00e5ff", "#1b1b3a"}};
    director.world_break.enabled = true;
  }

  void ask(Override& chain, float beat) const {
    settle(director, 7, roster, chain, beat);
    benchmark::DoNotOptimize(now(director, 7, roster, chain, beat));
    benchmark::DoNotOptimize(travel(director, 7, roster, chain, beat));
    benchmark::DoNotOptimize(face_worlds::palette_at(director.world_palette, 7, none, beat));
    benchmark::DoNotOptimize(face_worlds::break_at(director.world_break, 7, beat));
  }
};

void BM_FrameAuto(benchmark::State& state) {
  const Frame frame;
  Override chain{Auto{}};
  const float beat = 4.0f * static_cast<float>(state.range(0));
  for (auto _ : state) frame.ask(chain, beat);
}
BENCHMARK(BM_FrameAuto)->Arg(450)->Arg(4500)->Unit(benchmark::kMicrosecond);

void BM_FrameCommanded(benchmark::State& state) {
  const Frame frame;
  const float beat = 4.0f * static_cast<float>(state.range(0));
  Override chain{Auto{}};
  for (const char* command : {"hold", "face", "prism_field"}) {
    chain = std::move(*Override::parse(command, std::move(chain), beat - 40.0f));
    frame.ask(chain, beat - 40.0f);
  }
  for (auto _ : state) frame.ask(chain, beat);
}
BENCHMARK(BM_FrameCommanded)->Arg(450)->Arg(4500)->Unit(benchmark::kMicrosecond);

// A director file at the renderer's cap of `line` lines.
std::string file_of(std::string_view line) {
  constexpr std::size_t kCap = 256 * 1024;
  std::string text;
  while (text.size() + line.size() <= kCap) text.append(line);
  return text;
}

void BM_FrameApplyingAWholeFile(benchmark::State& state) {
  const Frame frame;
  constexpr std::string_view kLines[] = {"world nowhere\n", "world hold\n", "world next\n", "world face\nworld auto\n"};
  const std::string text = file_of(kLines[state.range(0)]);
  const float beat = 4.0f * static_cast<float>(state.range(1));
  for (auto _ : state) {
    core::fx_channels::Forced forced;
    benchmark::DoNotOptimize(forced.apply(text, beat));
    frame.ask(forced.world, beat);
  }
  state.SetLabel(std::string(kLines[state.range(0)].substr(0, kLines[state.range(0)].find('\n'))));
}
BENCHMARK(BM_FrameApplyingAWholeFile)
    ->ArgsProduct({{0, 1, 2, 3}, {450, 4500}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
