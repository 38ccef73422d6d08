// `plan` with its per-thread memory of recent walks.
#include "core/fx_plan.hpp"

#include <algorithm>
#include <memory>

#include "core/beat_clock.hpp"
#include "fx_replay.hpp"

namespace core::fx_channels {

namespace {

// Enough for the few records a frame asks about (the stage's channels, the
// eyes, a runway's director); the least recently asked is dropped.
constexpr std::size_t kRememberedWalks = 4;

// What a walk depends on: the fields of the record that `plan` reads, and the seed.
struct Inputs {
  std::vector<std::uint32_t> bars;
  std::array<float, 2> density{};
  float fill_chance = 0.0f;
  std::vector<Channel> list;
  std::map<Channel, ChannelKeys> keys;
  std::array<std::uint32_t, 2> big_bars{};
  float big_chance = 0.0f;
  std::uint64_t record_seed = 0;
  std::uint64_t seed = 0;

  static Inputs of(const Channels& c, std::uint64_t seed) {
    return {c.bars, c.density, c.fill_chance, c.list, c.keys, c.big_bars, c.big_chance, c.seed, seed};
  }
  // A record holding a value that is not a number never matches, and is walked afresh.
  bool matches(const Channels& c, std::uint64_t s) const {
    return seed == s && record_seed == c.seed && fill_chance == c.fill_chance && big_chance == c.big_chance &&
           density == c.density && big_bars == c.big_bars && bars == c.bars && list == c.list && keys == c.keys;
  }
};

struct Walk {
  Inputs inputs;
  Replay replay;
};

// The most recently asked first.
thread_local std::vector<std::unique_ptr<Walk>> remembered;

Replay& walk_of(const Channels& channels, std::uint64_t seed) {
  auto found = std::ranges::find_if(remembered, [&](const auto& walk) { return walk->inputs.matches(channels, seed); });
  if (found == remembered.end()) {
    if (remembered.size() == kRememberedWalks) remembered.pop_back();
    remembered.insert(remembered.begin(),
                      std::make_unique<Walk>(Walk{Inputs::of(channels, seed), Replay(channels, seed)}));
  } else {
    std::rotate(remembered.begin(), found, found + 1);
  }
  return remembered.front()->replay;
}

}  // namespace

PlanView plan_view(const Channels& channels, std::uint64_t seed, std::uint32_t until) {
  if (until >= kTopBar) until = 0;
  Replay& replay = walk_of(channels, seed);
  replay.extend(until);
  return replay.prefix(until);
}

Plan plan(const Channels& channels, std::uint64_t seed, std::uint32_t until) {
  const PlanView view = plan_view(channels, seed, until);
  return {{view.phrases.begin(), view.phrases.end()}, {view.runs.begin(), view.runs.end()}};
}

}  // namespace core::fx_channels
