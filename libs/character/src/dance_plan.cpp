/*
 * Chooses which stretch of the recorded dance fills each bar of music. Planner::bar advances one
 * bar at a time; plan_bar scores continuing, following an edge or jumping elsewhere, and takes the
 * cheapest. Each choice updates the walk, the node usage and the run length, which feed the costs
 * of later bars. All of it is integer or seeded arithmetic except one square root, so the same
 * seed and music give the same plan.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "character/dance/plan.hpp"

namespace character::dance::plan {
namespace {

// Rows are the music's tempo class, columns the take's. The table is not symmetric: music 1 with
// take 2 costs 2400, the reverse 2000.
constexpr std::int64_t class_cost[4][4] = {
    {0, 1800, 3000, 3600},
    {1800, 0, 2400, 3000},
    {3000, 2000, 0, 3900},
    {3900, 2700, 4500, 0},
};

constexpr std::uint32_t candidates = 24;
// The order settles ties, because a later length must be strictly cheaper to win.
constexpr std::uint32_t lengths[] = {4, 2, 8};

std::uint32_t nodes(const Library& library) { return static_cast<std::uint32_t>(2 * library.beats.size()); }

// The cost of a node last used in bar usage - 1, seen from bar `bar`: 0 when
// never used.
std::int64_t age_cost(std::uint32_t usage, std::uint32_t bar, std::uint32_t min_gap, bool gap_term) {
  if (usage == 0) return 0;
  // Usage holds the bar plus one so that 0 can mean unused; a node used in the previous bar has
  // age 1.
  const std::int64_t age = std::int64_t{bar} + 1 - usage;
  // This penalty alone exceeds the 49999 limit in plan_bar, so a too recent repeat sets off the
  // wider search.
  std::int64_t cost = gap_term && age < min_gap ? 50000 : 0;
  // Fades with the square of the age: 1496 at age 1, 375 at age 450, nothing from 900.
  if (age <= 899) cost += (900 - age) * (900 - age) * 1500 / 810000;
  return cost;
}

std::int64_t drift_cost(Walk at) {
  const auto x = static_cast<std::uint64_t>(std::abs(std::int64_t{at.x}));
  const auto z = static_cast<std::uint64_t>(std::abs(std::int64_t{at.z}));
  // The squares are unsigned because two extreme coordinates sum to 2^63, one past the signed
  // range.
  const auto dist = static_cast<std::int64_t>(std::floor(std::sqrt(static_cast<double>(x * x + z * z))));
  if (dist < 301) return 0;
  const std::int64_t over = dist - 300;
  // Past 10,000 the square would be above the cap anyway.
  return over > 10000 ? 1'000'000 : std::min<std::int64_t>(over * over / 100, 1'000'000);
}

}  // namespace

// The 32-bit finaliser of MurmurHash3, used as a repeatable source of variation.
std::uint32_t fmix32(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

Planner::Planner(const Library& library, std::uint32_t seed)
    : usage(nodes(library), 0),
      seed(seed),
      min_gap(std::min<std::uint32_t>(static_cast<std::uint32_t>(library.beats.size() / 10), 200)) {}

// Advances the walk by one node. The beat's movement is rotated by the heading held before its
// turn, so the heading must be updated last.
Walk step(const Library& library, Walk from, std::uint32_t node) {
  const std::size_t count = library.beats.size();
  const Beat& beat = library.beats[node % count];
  const bool mirrored = node >= count;
  const std::int64_t s = mirrored ? -std::int64_t{beat.side} : beat.side;
  // A mirrored turn goes the other way: 100 becomes 924. A turn of 0 becomes 1024, which the
  // modulo below wraps to 0.
  const std::uint32_t t = mirrored ? 1024 - beat.turn % 1024 : beat.turn;
  const std::int64_t f = beat.forward;
  const std::int64_t sine = library.sine[from.heading % 1024];
  // The table covers a full turn in 1024 entries, so cosine is sine a quarter turn ahead.
  const std::int64_t cosine = library.sine[(from.heading + 256) % 1024];
  // In 64 bits: a pack's extreme sines (-32768) would take the 32-bit sum
  // past its range. Positions wrap rather than overflow, so an endless dance
  // far off its spot stays defined.
  from.x = static_cast<std::int32_t>(from.x + ((s * cosine + f * sine) >> 14));
  from.z = static_cast<std::int32_t>(from.z + ((f * cosine - s * sine) >> 14));
  from.heading = (from.heading + t) % 1024;
  return from;
}

std::int64_t segment_cost(const Planner& planner, const Library& library, std::uint32_t bar, BarIn music,
                          std::uint32_t c, std::uint32_t m, bool continuation, std::uint8_t weight) {
  const std::size_t count = library.beats.size();
  const Beat& beat = library.beats[c % count];
  const Take& take = library.takes[beat.take];
  // The music word packs beat length in the low 16 bits, energy in the next 8 and tempo class on
  // top. The minimum of 1 prevents a division by zero.
  const std::uint32_t beat_length = std::max<std::uint32_t>(music & 0xFFFF, 1);
  const auto energy = static_cast<std::int64_t>((music >> 16) & 0xFF);
  const std::uint32_t tempo_class = std::min<std::uint32_t>(music >> 24, 3);

  std::int64_t cost = class_cost[tempo_class][std::min<std::uint8_t>(take.tempo_class, 3)];
  // Continuing is free until run reaches 2, then costs 80, 160 and so on; a jump costs 30 plus
  // twice its weight.
  if (continuation)
    cost += planner.run >= 2 ? 80 * (std::int64_t{planner.run} - 1) : 0;
  else
    cost += 2 * std::int64_t{weight} + 30;
  cost += 6 * std::abs(std::int64_t{beat.energy} - energy);

  // Playback speed with 256 as recorded speed: equal beat lengths give 256 for 4 nodes and 512 for
  // 8, which costs 1024 plus the 2000 below.
  const std::int64_t r = std::int64_t{take.beat_ms} * m * 256 / (4 * std::int64_t{beat_length});
  cost += (r - 256) * (r - 256) / 64;
  if (r < 154 || r > 410) cost += 2000;

  cost += age_cost(planner.usage[c], bar, planner.min_gap, true);
  cost += age_cost(planner.usage[c + m - 1], bar, planner.min_gap, false);

  Walk at = planner.walk;
  for (std::uint32_t k = c; k < c + m; ++k) at = step(library, at, k);
  cost += drift_cost(at);
  // Measures the turn either way round: heading 924 deviates by 100.
  const std::int64_t deviation = std::min<std::uint32_t>(at.heading, 1024 - at.heading);
  if (deviation >= 129) cost += 3 * deviation - 384;

  cost += fmix32((bar * 0x9E3779B1u) ^ (c * 0x85EBCA6Bu) ^ planner.seed ^ m) & 63;
  return cost;
}

void score_candidate(const Planner& planner, const Library& library, std::uint32_t bar, BarIn music, std::uint32_t c,
                     bool continuation, std::uint8_t weight, std::optional<Scored>& best) {
  const auto count = static_cast<std::uint32_t>(library.beats.size());
  if (c >= 2 * count) return;
  const Take& take = library.takes[library.beats[c % count].take];
  // The segment's end node must lie in the same take, because the dancer samples up to it. In a
  // take of beats 0 to 9, four nodes may start at 5 but not at 6.
  const std::uint32_t last = take.beat_start + take.beats - 1 + (c >= count ? count : 0);
  for (std::uint32_t m : lengths) {
    if (c + m > last) continue;
    const std::int64_t cost = segment_cost(planner, library, bar, music, c, m, continuation, weight);
    if (!best || cost < best->cost) best = Scored{cost, c, static_cast<std::uint8_t>(m), continuation};
  }
}

void Planner::start_at(std::uint32_t from) {
  walk = {};
  next_bar = from;
  node = no_node;
  run = 0;
  std::ranges::fill(usage, 0);
}

BarPlan Planner::bar(const Library& library, std::uint32_t bar, BarLookup lookup) {
  const bool behind = std::uint64_t{next_bar} + catch_up_bars <= bar;
  // The last four plans are kept: with next_bar at 10, bars 6 to 9 are still answered, and bar 5
  // forces a restart.
  const bool moved_back = std::uint64_t{bar} + 4 < next_bar;
  // The bar before is planned too: the dancer eases in from its end.
  if (behind || moved_back) start_at(bar > 0 ? bar - 1 : 0);
  while (next_bar <= bar) {
    const std::uint32_t n = next_bar;
    plan_bar(library, n, lookup(n));
    if (n == bar) break;  // the last bar index has no next one to count up to
  }
  return plans[bar % 4];
}

void Planner::plan_bar(const Library& library, std::uint32_t n, BarIn music) {
  const auto count = static_cast<std::uint32_t>(library.beats.size());
  const std::uint32_t all = 2 * count;
  std::optional<Scored> best;
  if (node == no_node) {
    for (std::uint32_t k = 0; k < candidates; ++k)
      score_candidate(*this, library, n, music, fmix32(seed + k * 0x632BE5ABu) % all, false, 0, best);
  } else {
    score_candidate(*this, library, n, music, node, true, 0, best);
    const std::size_t per_node = library.edges_per_node;
    for (std::size_t e = 0; e < per_node; ++e) {
      const Edge& edge = library.edges[node * per_node + e];
      // A weight of 255 marks an edge that is not to be followed.
      if (edge.weight != 255) score_candidate(*this, library, n, music, edge.target, false, edge.weight, best);
    }
  }
  // Used when no candidate fits: nodes 0 to 3.
  Scored chosen{0, 0, 4, false};
  if (best) {
    // Tries random nodes when the best is very costly, or on every fourth bar when it is merely
    // poor. They must still beat the current best.
    if (best->cost > 49999 || (best->cost >= 1500 && n % 4 == 0))
      for (std::uint32_t k = 0; k < candidates; ++k)
        score_candidate(*this, library, n, music, fmix32((k * 0x632BE5ABu) ^ seed ^ (n * 0x2545F491u)) % all, false,
                        255, best);
    chosen = *best;
  }
  for (std::uint32_t i = 0; i < chosen.count; ++i) {
    const std::uint32_t m = chosen.node + i;
    usage[m] = n + 1;
    // The mirrored twin is marked too, so the same move on the other side counts as a repeat.
    usage[m < count ? m + count : m - count] = n + 1;
  }
  // Stored before the walk advances, as the plan records where the bar starts.
  plans[n % 4] = {walk.x, walk.z, chosen.node, walk.heading, chosen.count};
  for (std::uint32_t i = 0; i < chosen.count; ++i) walk = step(library, walk, chosen.node + i);
  node = chosen.node + chosen.count;
  run = chosen.continuation ? run + 1 : 0;
  next_bar = n + 1;
}

}  // namespace character::dance::plan
