#pragma once
// The effect-channel plan: which effect channels run in which bars of a
// show. The show is cut into phrases of at most 16 bars; each phrase picks a
// few channels by seeded weighted choices and gives each a run followed by a
// cooldown, filler runs go into its quiet stretches, and now and then a big
// phrase fires the three heavy channels together. The same record, seed and
// bar always give the same plan, so callers ask for it again every frame.
#include <cstdint>
#include <span>
#include <vector>

#include "core/fx_channels.hpp"

namespace core::fx_channels {

// One run of one channel.
struct Run {
  std::uint64_t hash = 0;   // the run's own hash: its per-run variations hang on it
  std::uint32_t index = 0;  // how many runs the channel had before this one
  std::uint32_t start = 0;  // first bar
  std::uint32_t end = 0;    // bar after the last; end > start
  std::uint32_t ready = 0;  // first bar at which the channel may start again (end + cooldown)
  float intensity = 0.0f;   // >= 0
  float size = 0.0f;        // >= 0
  float speed = 0.0f;       // >= 0.1
  Channel channel = Channel::Moments;
  friend bool operator==(const Run&, const Run&) = default;
};

struct Phrase {
  std::vector<Channel> channels;  // chosen at its start, in number order (filler runs are not listed)
  std::uint32_t start = 0;        // first bar
  std::uint32_t end = 0;          // bar after the last
  // 0 sparse (at most one channel, at most 8 bars), 1 paired (two channels,
  // up to 16 bars), 2 dense or big (three or four channels, at most 8 bars).
  std::uint8_t kind = 1;
  friend bool operator==(const Phrase&, const Phrase&) = default;
};

struct Plan {
  std::vector<Phrase> phrases;  // in bar order, the first from bar 0
  std::vector<Run> runs;        // in the order they were placed
  friend bool operator==(const Plan&, const Plan&) = default;
};

// The plan of `channels` under the caller's `seed`, from bar 0 through the
// phrase that holds bar `until`: at least one phrase, or none at all when no
// listed channel has a weight or `bars` holds no length. `enabled` is not
// read. A bar from `kTopBar` on is answered as bar 0. The plan up to a later
// bar begins with the plan up to an earlier one.
//
// Each thread keeps the walks of the last few records and seeds it asked
// for: a later bar extends one phrase by phrase and an earlier one is
// answered from its beginning, always with what a replay from bar 0 gives.
Plan plan(const Channels& channels, std::uint64_t seed, std::uint32_t until);

// A plan seen in place: either a `Plan` the caller holds, or the part of a
// remembered walk that `plan` would copy out.
struct PlanView {
  std::span<const Phrase> phrases;
  std::span<const Run> runs;
  PlanView() = default;
  PlanView(std::span<const Phrase> phrases, std::span<const Run> runs) : phrases(phrases), runs(runs) {}
  PlanView(const Plan& plan) : phrases(plan.phrases), runs(plan.runs) {}  // NOLINT: a plan is its own view
};

// What `plan` gives, without the copy: it stays valid on this thread until
// the next call of `plan` or `plan_view` there.
PlanView plan_view(const Channels& channels, std::uint64_t seed, std::uint32_t until);

}  // namespace core::fx_channels
