// The bar planner: determinism, the ring of plans, the candidates and the
// terms of their cost.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "character/dance/plan.hpp"
#include "dance_fixture.hpp"

namespace {

using namespace character_test;
namespace plan = character::dance::plan;
using plan::BarIn;
using plan::BarPlan;
using plan::Planner;

constexpr BarIn music(std::uint32_t beat_ms, std::uint32_t energy, std::uint32_t tempo_class) {
  return beat_ms | energy << 16 | tempo_class << 24;
}

// Takes of classes 0, 1 and 1 whose beats neither move nor turn the dancer
// and all have energy 100; beats last 480 ms.
PackFile still_pack() {
  PackFile file = pack_file(2, {{400, 20}, {300, 12}, {250, 10}}, 2, {});
  for (PackTake& take : file.takes) take.tempo_class = 1;
  file.takes[0].tempo_class = 0;
  std::ranges::fill(file.side, 0);
  std::ranges::fill(file.forward, 0);
  std::ranges::fill(file.turn, 0);
  std::ranges::fill(file.energy, 100);
  return file;
}

constexpr BarIn steady = music(480, 100, 1);

struct Recorder {
  std::vector<std::uint32_t> bars;
  BarIn operator()(std::uint32_t bar) {
    bars.push_back(bar);
    return steady;
  }
};

// Takes the segment apart: the take of its first beat, and whether every
// node lies in that take (mirrored or not) with a further beat after it.
bool inside_one_take(const dance::Library& library, const BarPlan& p) {
  const auto count = static_cast<std::uint32_t>(library.beats.size());
  const std::uint32_t first = p.start % count, offset = p.start >= count ? count : 0;
  const dance::Take& take = library.takes[library.beats[first].take];
  return p.start + p.count <= take.beat_start + take.beats - 1 + offset && p.start >= take.beat_start + offset;
}

TEST(DancePlanner, TheSameSeedAndMusicGiveTheSameDance) {
  const dance::Library library = read_pack(legged_pack());
  const auto tune = [](std::uint32_t bar) { return music(400 + bar % 7 * 40, bar * 37 % 256, bar / 5 % 5); };
  Planner a(library, 77), b(library, 77), other(library, 78);
  std::vector<BarPlan> first, second, third;
  for (std::uint32_t bar = 0; bar < 200; ++bar) {
    first.push_back(a.bar(library, bar, tune));
    second.push_back(b.bar(library, bar, tune));
    third.push_back(other.bar(library, bar, tune));
    EXPECT_TRUE(inside_one_take(library, first.back())) << "bar " << bar;
    EXPECT_TRUE(first.back().count == 2 || first.back().count == 4 || first.back().count == 8);
  }
  EXPECT_EQ(first, second);
  EXPECT_NE(first, third);

  // The first bar picks among the seed's 24 candidates.
  const std::uint32_t nodes = 2 * static_cast<std::uint32_t>(library.beats.size());
  bool seeded = false;
  for (std::uint32_t k = 0; k < 24; ++k) seeded |= plan::fmix32(77 + k * 0x632BE5ABu) % nodes == first[0].start;
  EXPECT_TRUE(seeded);
}

TEST(DancePlanner, PlansComeFromTheRingOrAreReplannedFromTheBarBefore) {
  const dance::Library library = read_pack(legged_pack());
  Recorder recorder;
  Planner planner(library, 5);
  const BarPlan third = planner.bar(library, 3, recorder);
  EXPECT_EQ(recorder.bars, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(planner.bar(library, 3, recorder), third);
  EXPECT_EQ(recorder.bars.size(), 4u) << "a planned bar asks nothing";

  const BarPlan ninth = planner.bar(library, 9, recorder);
  std::vector<BarPlan> ring;
  for (std::uint32_t bar = 6; bar <= 9; ++bar) ring.push_back(planner.bar(library, bar, recorder));
  EXPECT_EQ(recorder.bars.size(), 10u);
  EXPECT_EQ(ring.back(), ninth);

  // Bar 5 is older than the ring of 6 to 9: the dance starts over at bar 4,
  // as a planner started there dances it.
  Planner fresh(library, 5);
  fresh.start_at(4);
  const BarPlan fifth = fresh.bar(library, 5, [](std::uint32_t) { return steady; });
  recorder.bars.clear();
  EXPECT_EQ(planner.bar(library, 5, recorder), fifth);
  EXPECT_EQ(recorder.bars, (std::vector<std::uint32_t>{4, 5}));
  EXPECT_EQ(planner.next_bar, 6u);
}

// A dancer who joins late, or whose music jumps far ahead or back, plans only
// the bar it is asked for and the one before, whatever bar that is.
TEST(DancePlanner, AFarBarIsPlannedFromTheBarBeforeIt) {
  const dance::Library library = read_pack(legged_pack());
  struct Case {
    std::vector<std::uint32_t> asked;  // in order; the last one is checked
    std::vector<std::uint32_t> planned_last;
    bool started_over = true;
  };
  const Case cases[] = {
      {{100'000}, {99'999, 100'000}},
      {{0, 1, 9}, {2, 3, 4, 5, 6, 7, 8, 9}, false},  // seven bars behind: caught up bar by bar
      {{0, 1, 10}, {9, 10}},                         // eight behind: started over
      {{100'000, 50'000}, {49'999, 50'000}},         // back by half the show
      {{200, 0}, {0}},
      {{1u << 20}, {(1u << 20) - 1, 1u << 20}},
  };
  for (const Case& c : cases) {
    Planner planner(library, 5);
    Recorder recorder;
    for (const std::uint32_t bar : c.asked) {
      recorder.bars.clear();
      planner.bar(library, bar, recorder);
    }
    EXPECT_EQ(recorder.bars, c.planned_last) << c.asked.back();
    EXPECT_LE(recorder.bars.size(), Planner::catch_up_bars);
    if (!c.started_over) continue;
    // The plan is the one a planner started at the bar before makes.
    Planner fresh(library, 5);
    fresh.start_at(c.planned_last.front());
    EXPECT_EQ(planner.bar(library, c.asked.back(), recorder),
              fresh.bar(library, c.asked.back(), [](std::uint32_t) { return steady; }))
        << c.asked.back();
  }
}

TEST(DancePlanner, StepsMoveAlongTheHeadingAndMirrorSideAndTurn) {
  dance::Library library = read_pack(still_pack());
  const auto count = static_cast<std::uint32_t>(library.beats.size());
  library.beats[3].side = 20;
  library.beats[3].forward = 100;
  library.beats[3].turn = 10;
  struct Row {
    const char* name;
    std::uint32_t node, heading;
    plan::Walk expected;
  };
  const Row rows[] = {
      {"facing ahead", 3, 0, {20, 100, 10}},
      {"a quarter turn", 3, 256, {100, -20, 266}},
      {"mirrored: the other side, the other turn", 3 + count, 0, {-20, 100, 1014}},
      {"a heading past a turn reads modulo 1024", 3, 1024 + 512, {-20, -100, 522}},
  };
  for (const Row& row : rows)
    EXPECT_EQ(plan::step(library, {0, 0, row.heading}, row.node), row.expected) << row.name;
}

TEST(DancePlanner, CostTermsFollowTheMusic) {
  dance::Library library = read_pack(still_pack());
  const Planner planner(library, 1);
  const auto cost = [&](BarIn bar_music, std::uint32_t c = 21, std::uint32_t m = 4) {
    return plan::segment_cost(planner, library, 0, bar_music, c, m, false, 0);
  };
  EXPECT_EQ(cost(music(480, 100, 9)), cost(music(480, 100, 3))) << "tempo class 9 reads as 3";
  EXPECT_EQ(cost(music(0, 100, 1)), cost(music(1, 100, 1))) << "beat length 0 reads as 1";
  EXPECT_EQ(cost(music(480, 100, 0)) - cost(steady), 1800) << "class table, bar 0 against take 1";
  EXPECT_EQ(cost(music(480, 90, 1)) - cost(steady), 60) << "6 per step of energy";

  // r = beat_ms * m * 256 / (4 * beat length): with m = 4 and a beat length
  // of 256, r is the take's beat length.
  struct Row {
    std::uint16_t r;
    std::int64_t speed;
  };
  const Row rows[] = {{256, 0}, {154, 102 * 102 / 64}, {153, 103 * 103 / 64 + 2000},
                      {410, 154 * 154 / 64}, {411, 155 * 155 / 64 + 2000}};
  for (const Row& row : rows) {
    library.takes[1].beat_ms = 256;
    const std::int64_t base = cost(music(256, 100, 1));
    library.takes[1].beat_ms = row.r;
    EXPECT_EQ(cost(music(256, 100, 1)) - base, row.speed) << "r " << row.r;
  }
}

TEST(DancePlanner, RecentlyUsedNodesCostMore) {
  const dance::Library library = read_pack(still_pack());
  Planner planner(library, 1);
  planner.min_gap = 20;
  const auto cost = [&] { return plan::segment_cost(planner, library, 10, steady, 21, 4, false, 0); };
  const std::int64_t fresh = cost();
  planner.usage[21] = 9;  // planned in bar 8, two bars before bar 10
  EXPECT_EQ(cost() - fresh, 50000 + 1493);
  planner.usage[21] = 0;
  planner.usage[24] = 9;  // the last node pays for its age but not for the gap
  EXPECT_EQ(cost() - fresh, 1493);
}

TEST(DancePlanner, OverlongBeatsCostALotWithoutWrapping) {
  // A take of 65,535 ms beats as 8 beats against a 250 ms bar gives
  // r = 134,215, and against a beat length of 0 about 33.5 million: the
  // square of r - 256 no longer fits 32 bits.
  dance::Library library = read_pack(still_pack());
  library.takes[1].beat_ms = 65535;
  Planner planner(library, 3);
  EXPECT_GT(plan::segment_cost(planner, library, 0, music(250, 100, 1), 21, 8, false, 0),
            std::int64_t{133959} * 133959 / 64);
  EXPECT_GT(plan::segment_cost(planner, library, 0, music(0, 100, 1), 21, 8, false, 0), std::int64_t{1} << 40);

  // Standing near the end of take 0 with an edge to take 1 (overlong) and
  // one to take 2: the overlong take never wins.
  const std::size_t k = library.edges_per_node;
  planner.node = 18;
  planner.next_bar = 1;
  library.edges[18 * k] = {21, 0};
  library.edges[18 * k + 1] = {33, 0};
  for (const BarIn bar_music : {music(250, 100, 1), music(0, 100, 1)}) {
    Planner trial = planner;
    const BarPlan chosen = trial.bar(library, 1, [&](std::uint32_t) { return bar_music; });
    EXPECT_NE(library.beats[chosen.start % library.beats.size()].take, 1);
  }
}

TEST(DancePlanner, WithoutAFittingCandidateTheBarPlaysTheFirstFourNodes) {
  dance::Library library = read_pack(still_pack());
  for (dance::Edge& edge : library.edges) edge.weight = 255;
  Planner planner(library, 9);
  planner.node = 19;  // take 0's last beat: no segment fits after it
  planner.next_bar = 2;
  planner.run = 5;
  const BarPlan chosen = planner.bar(library, 2, [](std::uint32_t) { return steady; });
  EXPECT_EQ(chosen.start, 0u);
  EXPECT_EQ(chosen.count, 4);
  EXPECT_EQ(planner.node, 4u);
  EXPECT_EQ(planner.run, 0u);
  EXPECT_EQ(planner.usage[0], 3u);
  EXPECT_EQ(planner.usage[0 + library.beats.size()], 3u) << "the mirrored twin counts as used";
  EXPECT_EQ(planner.bar(library, 3, [](std::uint32_t) { return steady; }).start, 4u)
      << "the next bar continues from node 4";
}

TEST(DancePlanner, ACostlyBestLooksFurtherOnEveryFourthBar) {
  // Take 0 is of class 0 against music of class 1: continuing in it costs at
  // least 1800, and with no edges only the extra candidates (bars divisible
  // by 4) can leave it.
  dance::Library library = read_pack(still_pack());
  for (dance::Edge& edge : library.edges) edge.weight = 255;
  Planner planner(library, 11);
  planner.node = 2;
  for (const auto& [bar, leaves] : {std::pair{8u, true}, std::pair{9u, false}}) {
    Planner trial = planner;
    trial.next_bar = bar;
    const BarPlan chosen = trial.bar(library, bar, [](std::uint32_t) { return steady; });
    EXPECT_EQ(chosen.start != 2, leaves) << "bar " << bar;
    EXPECT_EQ(trial.run, leaves ? 0u : 1u) << "bar " << bar;
  }
}

}  // namespace
