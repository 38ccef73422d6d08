// The classic battle screen at 1920 x 1080, per frame:
//  - the floor: clearing one RGBA buffer of that size and copying it once;
//  - a cycle screen with its drifting photo backdrop, blur cache warm;
//  - the gift screen with its blurred gifter backdrop and ten rising icons.
// Target: each at most 8 x the floor, since the screen redraws at about 30
// frames a second while a backdrop drifts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "../clear_and_copy_floor.hpp"
#include "stage_overlay/classic/render.hpp"
#include "stage_overlay/draw/image.hpp"

namespace {

using namespace stage_overlay;

constexpr std::uint32_t kWidth = 1920, kHeight = 1080;
constexpr std::uint64_t kNow = 1'700'000'000'000;

draw::Image photo() {
  std::vector<std::uint8_t> rgba(512 * 512 * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = static_cast<std::uint8_t>(i / 4 % 512 / 2);
    rgba[i + 1] = static_cast<std::uint8_t>(i / 4 / 512 / 2);
    rgba[i + 2] = 128;
    rgba[i + 3] = 255;
  }
  return *draw::Image::from_rgba(512, 512, std::move(rgba));
}

PictureLookup pictures() {
  static const draw::Image image = photo();
  return [](std::string_view) -> std::optional<draw::Image> { return image; };
}

model::BattleState battle() {
  model::BattleState b;
  b.active = true;
  b.battle_id = "bench";
  b.ends_at_ms = static_cast<double>(kNow) + 120000;
  for (const model::Side side : {model::Side::Left, model::Side::Right}) {
    model::Team t;
    t.side = side;
    t.name = side == model::Side::Left ? "Ours" : "Theirs";
    t.avatar = "team.png";
    t.score = 12345;
    for (int i = 0; i < 3; ++i) {
      model::Supporter s;
      s.name = "Fan";
      s.avatar = "fan.png";
      s.score = 100.0 * (3 - i);
      t.top.push_back(s);
    }
    b.teams.push_back(t);
  }
  return b;
}

void BM_ClearAndCopyFloor(benchmark::State& state) { clear_and_copy_floor(state, std::size_t{kWidth} * kHeight * 4); }
BENCHMARK(BM_ClearAndCopyFloor)->Unit(benchmark::kMillisecond);

void run(benchmark::State& state, const model::BattleState& b, std::uint64_t since_start) {
  std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
  const PictureLookup lookup = pictures();
  classic::BlurCache blurs;
  std::uint64_t now = kNow;
  for (auto _ : state) {
    now += 33;
    const classic::ClassicClock clock{false, 0, since_start, now};
    benchmark::DoNotOptimize(classic::render(b, clock, lookup, blurs, kWidth, kHeight, pixels));
  }
}

void BM_CycleScreenWithDriftingBackdrop(benchmark::State& state) { run(state, battle(), 21000); }
BENCHMARK(BM_CycleScreenWithDriftingBackdrop)->Unit(benchmark::kMillisecond);

void BM_GiftScreenWithRisingIcons(benchmark::State& state) {
  model::BattleState b = battle();
  b.last_gift = model::Gift{};
  b.last_gift->user = "Gifter";
  b.last_gift->gift_name = "Rocket";
  b.last_gift->diamonds = 5000;
  b.last_gift->avatar = "gifter.png";
  b.last_gift->icon = "icon.png";
  // Long enough a window for the whole run: the gift arrived a moment ago.
  b.last_gift->at_ms = static_cast<double>(kNow) - 1000;
  b.active = false;
  std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
  const PictureLookup lookup = pictures();
  classic::BlurCache blurs;
  std::uint64_t e = 0;
  for (auto _ : state) {
    e = (e + 33) % 9000;
    const classic::ClassicClock clock{false, 0, 0, kNow + e};
    benchmark::DoNotOptimize(classic::render(b, clock, lookup, blurs, kWidth, kHeight, pixels));
  }
}
BENCHMARK(BM_GiftScreenWithRisingIcons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
