// One step of a busy show, against its 16.7-ms period: a step's worth of
// gifts, likes, chat, beats and hands drained from the show channel, cleaned,
// logged and pushed into the director, then the tick and the hand-over of the
// step's actions. And a gift storm: every gift from a new sender, 5,000 a
// second, where the cost per gift must stay flat from a thousand gifts to a
// million (items per second the same for every length).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "show/host.hpp"

namespace {

using namespace showdirector::types;

void queue_busy_step(show::Channel& events, int step) {
  const std::string n = std::to_string(step % 50);
  events.try_send(event::Gift{"viewer " + n, "Rose", 1, 1});
  events.try_send(event::Gift{"fan #" + n, "Lion", 10'000, 1});
  events.try_send(event::Like{"viewer " + n, 15});
  events.try_send(event::Chat{"viewer " + n, "fire on the stage, love it! #" + n, false});
  events.try_send(event::Chat{"guest " + n, std::string(300, 'x'), false});
  events.try_send(event::Beat{128, step % 4 == 0, 0.8f});
  events.try_send(event::Hands{static_cast<float>(step % 9)});
}

void BM_BusyShowStep(benchmark::State& state) {
  std::string folder = (std::filesystem::temp_directory_path() / "zz-show-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  {
    auto recorder = show::record::Recorder::open(folder, 0);
    if (!recorder) {
      state.SkipWithError(recorder.error().c_str());
      return;
    }
    std::size_t actions = 0;
    show::Core core{showdirector::director::Director{}, std::move(*recorder),
                    [&actions](Time, std::vector<Action> step) { actions += step.size(); }, nullptr};
    show::Channel events(0);
    int step = 0;
    for (auto _ : state) {
      queue_busy_step(events, step);
      core.step(static_cast<Time>(step) * 16'667, events);
      ++step;
    }
    benchmark::DoNotOptimize(actions);
    state.SetItemsProcessed(state.iterations());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BusyShowStep);

void BM_GiftStorm(benchmark::State& state) {
  const auto gifts = static_cast<std::size_t>(state.range(0));
  constexpr std::size_t kPerStep = 84;  // 5,000 a second at 60 steps
  std::size_t actions = 0;
  for (auto _ : state) {
    state.PauseTiming();  // a show's start is not the gifts' cost
    show::Core core{showdirector::director::Director{}, std::nullopt,
                    [&actions](Time, std::vector<Action> step) { actions += step.size(); }, nullptr};
    show::Channel events(0);
    state.ResumeTiming();
    Time now = 0;
    for (std::size_t sent = 0; sent < gifts; now += 16'667) {
      for (std::size_t i = 0; i < kPerStep && sent < gifts; ++i, ++sent) {
        const bool big = sent % 50 == 0;
        events.try_send(event::Gift{"viewer " + std::to_string(sent), big ? "Lion" : "Rose", big ? 29'999u : 1u, 1});
      }
      core.step(now, events);
    }
  }
  benchmark::DoNotOptimize(actions);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * gifts));
}
BENCHMARK(BM_GiftStorm)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
