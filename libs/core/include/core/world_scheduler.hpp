#pragma once
// The effect scheduler of the prism field and the fractal tunnel: bar by bar
// it decides which of a world's named effects plays, from a seed and the bars
// passed alone, so the same effects play at the same bars at any frame rate.
// With it the small per-frame helpers that turn its decision and a seed into
// smooth drive values.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/fx_schedule.hpp"

namespace core::worlds {

// One effect the scheduler chose: its position in the world's effect list
// and the segment it plays in, in bars.
struct ScheduledFx {
  std::size_t effect = 0;
  float start = 0.0f;
  float bars = 0.0f;
  friend bool operator==(const ScheduledFx&, const ScheduledFx&) = default;
};

// The effects of the current segment: the first pick, then the paired one
// (filled only when the first is).
using ActiveFx = std::array<std::optional<ScheduledFx>, 2>;

// Only the first this many names of an effect list can be picked.
inline constexpr std::size_t kMaxScheduledEffects = 16;

// The scheduler's bars are floats, which hold every whole bar below 2^24 and
// no longer step by a segment some way past it: a bar from here on lies
// outside the schedule, where nothing plays.
inline constexpr float kTopScheduledBar = 16777216.0f;

// The scheduler's state, owned by the world's pass and advanced every frame.
struct Scheduler {
  ActiveFx active;
  std::uint64_t seed = 0;  // what `rng` returns to on a reset
  std::uint64_t rng = 0;   // the SplitMix64 state the next segment draws from
  std::array<float, kMaxScheduledEffects> ready{};  // per effect: the bar it may play again from
  float segment_start = 0.0f;
  float segment_end = 0.0f;

  // The reset state for a pass whose own seed is `pass_seed`: nothing
  // active, the first decision at `fx.first` rounded up to whole phrases.
  Scheduler(std::uint64_t pass_seed, const FxSchedule& fx);

  // The effects playing at `bar` (beat / 4). A bar before the current
  // segment replays from bar 0; a jump forwards lays every skipped segment,
  // at most 100,000 in one call. A bar from kTopScheduledBar on (an infinite
  // one included) plays nothing and leaves the state as it is.
  ActiveFx advance(const FxSchedule& fx, std::span<const std::string_view> names, float bar);
};

// How strongly `effect` plays at `beat`: eased in over the first
// `ease_beats` of its segment and out over the last, 0 when not scheduled.
float fx_gain(const ActiveFx& active, std::size_t effect, float beat, float ease_beats);

// The seeded draw of step number `step` of the walk `salt`, in [0, 1). The
// step number is taken as a signed 64-bit integer (saturating, below −1e9
// as −1e9, NaN as 0).
float step_draw(std::uint64_t seed, std::uint64_t salt, float step);

// A random walk in −1..1 that holds a value for each `step` (at least 0.25)
// of `t` and glides to the next over the first `ease` share of the step.
float stepped(std::uint64_t seed, std::uint64_t salt, float t, float step, float ease);

// What the caller puts in place of a world's own look and presence.
struct Overrides {
  std::optional<std::size_t> look = std::nullopt;
  std::optional<float> presence = std::nullopt;
};

// The override's presence, else `own`, limited to 0..1 (NaN counts as 0).
float presence(const Overrides& overrides, float own);

// The fade-in of a world `intro_bars` long (at least 2 bars) at `beat`.
float intro(float intro_bars, float beat);

}  // namespace core::worlds
