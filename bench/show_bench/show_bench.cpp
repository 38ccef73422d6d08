// One step of a busy show, against its 16.7-ms period: a step's worth of
// gifts, likes, chat, beats and hands drained from the show channel, cleaned,
// logged and pushed into the director, then the tick and the hand-over of the
// step's actions.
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

}  // namespace

BENCHMARK_MAIN();
