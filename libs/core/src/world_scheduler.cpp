/*
 * Schedules effects in segments of 4 or 8 bars that hold none, one or two of them, and supplies
 * the seeded steps and fades that go with a world. Scheduler keeps its segment, random state and
 * cooldowns between calls, and advance lays further segments until it reaches the bar asked for. A
 * bar before the current segment starts the whole run again from the seed. fx_gain turns the list
 * that advance returns into a level for one effect.
 */
#include "core/world_scheduler.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/curves.hpp"
#include "base/numeric.hpp"
#include "core/splitmix.hpp"

namespace core::worlds {
namespace {

constexpr std::uint64_t kSchedulerSalt = 0x5EEDF00D;
constexpr int kMaxSegmentsPerCall = 100'000;

// The bar of the first decision: `first` rounded up to whole 4-bar phrases.
float first_segment_end(const FxSchedule& fx) { return std::ceil(std::fmax(fx.first, 0.0f) / 4.0f) * 4.0f; }

// The schedule's chances and cooldown range as the segment loop reads them.
struct Odds {
  float long_chance;
  float rest;
  float pair;
  float cooldown_min;
  float cooldown_span;
};

Odds odds_of(const FxSchedule& fx) {
  // The two cooldown bounds may come in either order and are held to at least 4 bars: {16, 8}
  // gives a minimum of 8 and a span of 8.
  const float lo = std::fmax(fx.cooldown[0], 4.0f);
  const float hi = std::fmax(fx.cooldown[1], 4.0f);
  return {unit_clamp(fx.long_chance), unit_clamp(fx.rest), unit_clamp(fx.pair), std::fmin(lo, hi),
          std::fmax(lo, hi) - std::fmin(lo, hi)};
}

// One segment's numbered draws from the state `s` it starts at.
struct SegmentDraws {
  std::uint64_t s;
  // Reading a draw by number does not change `s`, so the order of reads is free; only after(n)
  // moves on.
  std::uint64_t draw(std::uint64_t n) const { return stream_draw(s, n); }
  float unit(std::uint64_t n) const { return unit_float(draw(n)); }
  std::uint64_t after(std::uint64_t n) const { return s + n * kSplitMixStep; }
};

bool is_off(const FxSchedule& fx, std::string_view name) {
  return std::any_of(fx.off.begin(), fx.off.end(), [&](const std::string& off) { return off == name; });
}

}  // namespace

Scheduler::Scheduler(std::uint64_t pass_seed, const FxSchedule& fx)
    : seed(keyed_hash(pass_seed, keyed_hash(fx.seed, kSchedulerSalt))),
      rng(seed),
      segment_end(first_segment_end(fx)) {}

ActiveFx Scheduler::advance(const FxSchedule& fx, std::span<const std::string_view> names, float bar) {
  // Past segments are not stored, so going back means replaying. The values set here must match
  // those the constructor and a fresh object start with.
  if (bar < segment_start) {
    active = {};
    rng = seed;
    ready = {};
    segment_start = 0.0f;
    segment_end = first_segment_end(fx);
  }
  // Returning before the loop leaves the state alone, so a later call catches up on the bars in
  // between.
  if (bar < 0.0f || bar >= kTopScheduledBar || !fx.enabled) return {};
  const Odds odds = odds_of(fx);
  const std::size_t count = std::min(names.size(), kMaxScheduledEffects);

  // Puts one of the effects that may play in the current segment into
  // `slot`, picked with draw `pick_draw` and cooled down with the draw after
  // it; false when none may play.
  const auto pick = [&](const SegmentDraws& draws, std::size_t slot, std::uint64_t pick_draw) {
    std::array<std::size_t, kMaxScheduledEffects> eligible{};
    std::size_t eligible_count = 0;
    for (std::size_t j = 0; j < count; ++j) {
      const bool playing = std::any_of(active.begin(), active.end(), [&](const auto& a) { return a && a->effect == j; });
      if (segment_start >= ready[j] && !is_off(fx, names[j]) && !playing) eligible[eligible_count++] = j;
    }
    if (eligible_count == 0) return false;
    const std::size_t effect = eligible[draws.draw(pick_draw) % eligible_count];
    active[slot] = ScheduledFx{effect, segment_start, segment_end - segment_start};
    // Cooldowns are whole phrases, at least one. A draw of 0.5 with minimum 8 and span 8 gives 12
    // / 4 = 3 phrases, so after a segment ending at bar 16 the effect is ready at bar 28.
    const float cooldown = rounded((draws.unit(pick_draw + 1) * odds.cooldown_span + odds.cooldown_min) / 4.0f);
    ready[effect] = segment_end + 4.0f * std::fmax(cooldown, 1.0f);
    return true;
  };

  // The cap bounds the work of one call; the state is kept, so the next call carries on from
  // there.
  for (int laid = 0; bar >= segment_end && laid < kMaxSegmentsPerCall; ++laid) {
    // Each way out of the loop body moves rng past just the draws it used: 2 for a rest, 3 when no
    // effect may play, 5 for one effect and 7 for a pair. An effect takes two, its choice and its
    // cooldown.
    const SegmentDraws draws{rng};
    segment_start = segment_end;
    segment_end = segment_start + (odds.long_chance > draws.unit(1) ? 8.0f : 4.0f);
    active = {};
    if (odds.rest > draws.unit(2)) {
      rng = draws.after(2);
      continue;
    }
    const bool wants_pair = odds.pair > draws.unit(3);
    if (!pick(draws, 0, 4)) {
      rng = draws.after(3);
      continue;
    }
    rng = wants_pair && pick(draws, 1, 6) ? draws.after(7) : draws.after(5);
  }
  if (bar >= segment_start) return active;
  return {};
}

float fx_gain(const ActiveFx& active, std::size_t effect, float beat, float ease_beats) {
  const float ease = std::fmax(ease_beats, 0.0001f);
  float gain = 0.0f;
  for (const std::optional<ScheduledFx>& slot : active) {
    if (!slot || slot->effect != effect) continue;
    const float from = beat - 4.0f * slot->start;
    const float to = 4.0f * (slot->start + slot->bars) - beat;
    // The nearer end of the segment sets the level. For bars 4 to 8 and an ease of 2 beats, beat
    // 17 is 1 beat in and 15 from the end, which gives smooth(0.5).
    gain = std::fmax(gain, std::fmin(smooth(from / ease), smooth(to / ease)));
  }
  return gain;
}

float step_draw(std::uint64_t seed, std::uint64_t salt, float step) {
  // NaN and far negative steps are replaced before the cast, and hashing a whole number gives the
  // same draw throughout a step.
  const std::int64_t number = std::isnan(step) ? 0 : step < -1e9f ? -1'000'000'000 : base::saturate_cast<std::int64_t>(step);
  return unit_float(keyed_hash(keyed_hash(seed, keyed_hash(salt, static_cast<std::uint64_t>(number))), 0));
}

float stepped(std::uint64_t seed, std::uint64_t salt, float t, float step, float ease) {
  const float x = t / std::fmax(step, 0.25f);
  const float k = std::floor(x);
  // The glide fills the first `ease` share of the step. With step 2, ease 0.5 and t 4.5, x is 2.25
  // and w is smooth(0.5), between the values of steps 1 and 2. As ease is at most 1, the glide
  // ends within its step and no jump follows.
  const float w = smooth((x - k) / std::fmin(std::fmax(ease, 0.05f), 1.0f));
  const float before = 2.0f * step_draw(seed, salt, k - 1.0f) - 1.0f;
  const float now = 2.0f * step_draw(seed, salt, k) - 1.0f;
  return before + (now - before) * w;
}

// An override replaces the world's own value, and the clamp applies to either.
float presence(const Overrides& overrides, float own) { return unit_clamp(overrides.presence.value_or(own)); }

// Intros last at least 2 bars, or 8 beats, which also rules out dividing by zero.
float intro(float intro_bars, float beat) { return smooth(beat / (std::fmax(intro_bars, 2.0f) * 4.0f)); }

}  // namespace core::worlds
