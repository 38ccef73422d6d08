// The face effect director: its bar schedule, and the moments it runs at a beat.
#include "core/face_moments.hpp"

#include <algorithm>
#include <cmath>

#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/fx_eyes.hpp"
#include "core/fx_plan.hpp"
#include "core/splitmix.hpp"
#include "fx_levels.hpp"

namespace core::face_fx {

namespace {

using fx_channels::Channel;
using fx_channels::ChannelState;
using fx_channels::Status;

// The float just below 0.4 (and below 0.15): a fall that ends exactly at 1.
constexpr float kLastFall = 0.39999998f;

// The ends may be in either order: {2, 1} with u 0.25 gives 1.75.
float lerp(const std::array<float, 2>& range, float u) { return range[0] + u * (range[1] - range[0]); }

// Halves away from zero; the float below a half rounds down.
float nearest(float x) {
  // Zero and NaN take sign 0, so they pass through unchanged; 2.5 goes to 3 and -2.5 to -3.
  const float sign = x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
  return std::trunc(x + 0.49999997f * sign);
}

// fmax drops a NaN operand, so a NaN `x` comes out as `lo`.
float limited(float x, float lo, float hi) { return std::fmin(std::fmax(x, lo), hi); }

// Rises over the first half beat, falls over the last 40 %; 0 outside 0..1.
float moment_envelope(float progress, float duration) {
  // Written as a negated test so that a NaN progress gives 0 as well.
  if (!(progress >= 0.0f && progress < 1.0f)) return 0.0f;
  // The rise is half a beat turned into progress: with a duration of 4 it ends at 0.125, with 1 at
  // 0.5. The cap of 0.5 holds shorter durations to the same share, so the rise is over before the
  // fall starts at 0.6.
  return smooth(progress / std::fmin(0.5f / duration, 0.5f)) * (1.0f - smooth((progress - 0.6f) / kLastFall));
}

// Comes in between progress 0.1 and 0.35 and goes out between 0.85 and 1. In a transition of 16
// beats that is beats 1.6 to 5.6, then 13.6 to 16.
float transition_amount(float progress) {
  return smooth((progress - 0.1f) * 4.0f) * (1.0f - smooth((progress - 0.85f) / 0.14999998f));
}

// The kinds that `schedule` keeps apart by the least gap. Transition counts too, so a transition
// also holds back the heavy picks that follow it.
bool heavy(MomentKind kind) {
  return kind == MomentKind::Explode || kind == MomentKind::Implode || kind == MomentKind::Deconstruct ||
         kind == MomentKind::Skin || kind == MomentKind::Transition;
}

// How many kinds a draw `r` asks for, leaving at least one of `available` out.
std::size_t pick_count(const FxDirector& director, float r, std::size_t available) {
  // Blend is tested first and the pair range lies above it: with blend 0.1 and pair 0.3, a draw
  // under 0.1 asks for three, under 0.4 for two, else one.
  const std::size_t wanted = r < director.blend_chance ? 3 : (r < director.pair_chance + director.blend_chance ? 2 : 1);
  // `available` must be at least 1, because 0 - 1 would wrap to a huge number and lift the limit.
  // Callers check for an empty list or fill it first.
  return std::min(wanted, std::max<std::size_t>(1, available - 1));
}

// The first kind of `kinds` after `from` (from the start when it is not
// there), wrapping, that `taken` does not hold.
std::optional<MomentKind> next_free(const std::vector<MomentKind>& kinds, MomentKind from,
                                    const std::vector<MomentKind>& taken) {
  const auto at = std::ranges::find(kinds, from);
  // Starting one past `from` means `from` itself is tried last. In a list of three, starting from
  // the last kind gives `first` 3, which the modulo turns into index 0.
  const std::size_t first = at == kinds.end() ? 0 : static_cast<std::size_t>(at - kinds.begin()) + 1;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const MomentKind kind = kinds[(first + i) % kinds.size()];
    if (std::ranges::find(taken, kind) == taken.end()) return kind;
  }
  return std::nullopt;
}

// Sorting lets two draws be compared as sets, whatever order they were picked in.
std::vector<MomentKind> sorted_kinds(const std::vector<MomentPick>& picks) {
  std::vector<MomentKind> kinds;
  for (const MomentPick& pick : picks) kinds.push_back(pick.kind);
  std::ranges::sort(kinds);
  return kinds;
}

// All in beats. A length is drawn as min + u * span, so span must not be negative.
struct Lengths {
  float min;
  float span;
  float transition;
};

// A reversed pair collapses to its first value: {3, 2} gives min 3 and span 0. Both ends are
// limited first, so a drawn length stays within 1..4.
Lengths lengths(const FxDirector& director) {
  const float lo = limited(director.length_beats[0], 1.0f, 4.0f);
  const float hi = limited(director.length_beats[1], 1.0f, 4.0f);
  return {lo, std::fmax(hi, lo) - lo, limited(director.transition_beats, 1.0f, 16.0f)};
}

// Both the bar schedule and the channels start from this seed, so a change to either input
// reshuffles both.
std::uint64_t director_seed(const FxDirector& director, std::uint64_t scene_seed) {
  return keyed_hash(scene_seed, director.seed);
}

// The picks of a step that is neither a transition nor empty.
std::vector<MomentPick> step_picks(const FxDirector& director, std::uint64_t u, std::uint64_t n,
                                   const std::vector<MomentKind>& kinds, const std::vector<MomentKind>& previous) {
  std::vector<MomentPick> picks;
  if (director.cycle) {
    // `n` counts every step of the schedule, transitions and empty steps included, so those use up
    // a turn of the cycle.
    picks.push_back({kinds[n % kinds.size()]});
  } else {
    // Each draw has its own key under `u`: 1 and 3 in `schedule`, then 4, 10 and up, 20 and up, 30
    // and up here. A new draw needs an unused key, or it would repeat the value of another.
    const std::size_t count = pick_count(director, unit_float(keyed_hash(u, 4)), kinds.size());
    std::vector<std::size_t> order(kinds.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // A partial shuffle: slot k swaps with a random slot from k on, so no index is picked twice.
    // `pick_count` keeps `count` within the list, so the modulo is never by zero.
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t j = k + keyed_hash(u, k + 10) % (order.size() - k);
      std::swap(order[k], order[j]);
      picks.push_back({kinds[order[k]]});
    }
    // The same set twice in a row is avoided by trading the last pick for a kind not yet taken.
    // With a single kind there is nothing to trade, and it repeats.
    if (kinds.size() > count && sorted_kinds(picks) == previous) {
      std::vector<MomentKind> taken;
      for (const MomentPick& pick : picks) taken.push_back(pick.kind);
      if (const auto other = next_free(kinds, picks.back().kind, taken)) picks.back().kind = *other;
    }
  }
  for (std::size_t i = 0; i < picks.size(); ++i) {
    picks[i].size = std::fmax(0.0f, lerp(director.size, unit_float(keyed_hash(u, 20 + i))));
    // The floor matters because `scheduled` divides the step's beats by this speed.
    picks[i].speed = std::fmax(0.1f, lerp(director.speed, unit_float(keyed_hash(u, 30 + i))));
  }
  return picks;
}

std::optional<FxActive> scheduled(const FxDirector& director, std::uint64_t scene_seed, float beat,
                                  std::uint32_t bar, float min_gap_beats) {
  // The steps are rebuilt from the first bar on each call, as each depends on those before it.
  // Looking 33 bars ahead is enough to include the next step for lengths up to 32.
  const std::vector<FxStep> steps = schedule(director, scene_seed, bar + 33, min_gap_beats);
  // Steps ascend by bar, so the one just before the first later step is the current one.
  const auto after = std::ranges::find_if(steps, [bar](const FxStep& step) { return step.bar > bar; });
  // True before the first step, and also when there are no steps at all.
  if (after == steps.begin()) return std::nullopt;
  const FxStep& step = *(after - 1);
  // Without a later step in range, the phrase is taken to last 32 bars.
  const std::uint32_t next = after == steps.end() ? step.bar + 32 : after->bar;
  const float local = beat - 4.0f * static_cast<float>(step.bar);
  const float span = 4.0f * static_cast<float>(next - step.bar);

  FxActive active;
  active.phrase_start = step.bar;
  active.phrase_end = next;
  for (const MomentPick& pick : step.picks) {
    ActivePick seen{.size = pick.size, .speed = pick.speed, .kind = pick.kind};
    if (pick.kind == MomentKind::Transition) {
      // A transition keeps the step's full length; its speed is not applied.
      seen.duration = step.beats;
      seen.progress = local / seen.duration;
      seen.envelope = moment_envelope(seen.progress, seen.duration);
      if (seen.progress >= 0.0f && seen.progress < 1.0f) {
        // The last three values below are absolute beats at 10 %, 50 % and 100 % of the
        // transition: one of 16 beats starting at beat 64 gives 65.6, 72 and 80.
        const float start = 4.0f * static_cast<float>(step.bar);
        active.transition = {true,
                             seen.progress,
                             seen.envelope,
                             transition_amount(seen.progress),
                             start + 0.1f * seen.duration,
                             start + 0.5f * seen.duration,
                             start + seen.duration};
      }
    } else {
      // Speed shortens the moment: 4 beats at speed 2 last 2. At speed 0.5 they would last 8,
      // which is limited to 4.
      seen.duration = limited(step.beats / pick.speed, 1.0f, 4.0f);
      // Channel-like kinds fill the whole time to the next step, rising over half a beat and
      // falling over the last beat. The others play once from the step's start.
      if (channel_like(pick.kind)) {
        seen.progress = local / span;
        seen.envelope = smooth(2.0f * local) * (1.0f - smooth(local - span + 1.0f));
      } else {
        seen.progress = local / seen.duration;
        seen.envelope = moment_envelope(seen.progress, seen.duration);
      }
    }
    // A moment that has run out is still listed; its progress is past 1 and its envelope 0.
    active.picks.push_back(seen);
  }
  return active;
}

// The face kinds a moments channel draws from.
std::vector<MomentKind> face_kinds(const FxDirector& director) {
  std::vector<MomentKind> kinds;
  // Relies on the enum order: only kinds declared before Grid pass.
  for (const MomentKind kind : director.moments)
    if (kind < MomentKind::Grid && (kinds.empty() || kinds.back() != kind)) kinds.push_back(kind);
  // With no face kind listed, the kinds numbered 0 to 7 stand in, so the result is never empty and
  // `cycle_kinds` can take a modulo by its size.
  if (kinds.empty())
    for (std::uint8_t k = 0; k < 8; ++k) kinds.push_back(static_cast<MomentKind>(k));
  return kinds;
}

// Depends only on its arguments, so the draw of an earlier cycle can be made again instead of
// being remembered. The shuffle is the one in `step_picks`, with a key per cycle.
std::vector<MomentKind> cycle_kinds(const FxDirector& director, const std::vector<MomentKind>& kinds,
                                    std::uint64_t hash, std::uint64_t cycle) {
  const std::size_t count = pick_count(director, unit_float(keyed_hash(keyed_hash(hash, 2), cycle)), kinds.size());
  std::vector<std::size_t> order(kinds.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<MomentKind> picked;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t j = i + keyed_hash(keyed_hash(hash, i + 3), cycle) % (order.size() - i);
    std::swap(order[i], order[j]);
    picked.push_back(kinds[order[i]]);
  }
  std::ranges::sort(picked);
  return picked;
}

// The face moments a running moments channel makes at `beat`.
void moment_channel_picks(const FxDirector& director, const ChannelState& state, float beat,
                          std::vector<ActivePick>& out) {
  const std::vector<MomentKind> kinds = face_kinds(director);
  const std::uint64_t hash = state.hash;
  // The second key is a constant 0, not the cycle, so the choice of 4 or 8 beats holds for the
  // whole run.
  const float cycle_beats = unit_float(keyed_hash(keyed_hash(hash, 1), 0)) < 0.5f ? 4.0f : 8.0f;
  const float local = beat - 4.0f * static_cast<float>(state.start);
  // For a run starting at bar 8 with cycles of 8 beats, beat 50 is 18 beats in: cycle 2, with 2
  // beats of it gone.
  const float whole = std::floor(std::fmax(0.0f, local / cycle_beats));
  const std::uint64_t cycle = base::saturate_cast<std::uint64_t>(whole);
  std::vector<MomentKind> picked = cycle_kinds(director, kinds, hash, cycle);
  // The test for cycle 0 comes first, since `cycle - 1` would wrap there.
  if (cycle > 0 && kinds.size() > picked.size() && picked == cycle_kinds(director, kinds, hash, cycle - 1)) {
    if (const auto other = next_free(kinds, picked.front(), picked)) picked.front() = *other;
  }
  const Lengths range = lengths(director);
  const float cycle_local = local - cycle_beats * whole;
  // One length in whole beats is shared by all picks of the cycle; their own speeds then make them
  // differ.
  const float length = nearest(unit_float(keyed_hash(keyed_hash(hash, 9), cycle)) * range.span + range.min);
  // The square root lifts low levels: 0.25 gives a strength of 0.5. The fmax keeps a negative
  // level from turning into NaN.
  const float strength = std::sqrt(std::fmax(state.level, 0.0f));
  for (std::size_t i = 0; i < picked.size(); ++i) {
    ActivePick pick{.kind = picked[i]};
    // The floor is applied after the channel's speed, so the division below is never by zero even
    // when that speed is 0.
    pick.speed =
        std::fmax(0.1f, lerp(director.speed, unit_float(keyed_hash(keyed_hash(hash, 30 + i), cycle))) * state.speed);
    pick.duration = limited(length / pick.speed, 1.0f, 4.0f);
    pick.progress = cycle_local / pick.duration;
    pick.envelope = moment_envelope(pick.progress, pick.duration) * strength;
    pick.size = std::fmax(
        0.0f, lerp(director.size, unit_float(keyed_hash(keyed_hash(hash, 20 + i), cycle))) * state.size * state.intensity);
    out.push_back(pick);
  }
}

// Channels without a kind of their own give no pick; `channeled` still passes their state on in
// `active.channels`.
std::optional<MomentKind> channel_moment(Channel channel) {
  switch (channel) {
    case Channel::Grid:
      return MomentKind::Grid;
    case Channel::Glitch:
      return MomentKind::Glitch;
    case Channel::Skin:
      return MomentKind::Skin;
    case Channel::Lasers:
      return MomentKind::Lasers;
    case Channel::Bursts:
      return MomentKind::Bursts;
    default:
      return std::nullopt;
  }
}

// Gives the eyes their take: the model switched off as they need, the other
// channels turned down.
void eyes_take_over(fx_channels::ChannelStates& states, float beat) {
  const auto eyes = std::ranges::find(states, Channel::Eyes, &ChannelState::channel);
  if (eyes == states.end()) return;
  const fx_channels::EyesTake take = fx_channels::eyes_take(*eyes, beat);
  // Also leaves on NaN, before any level is touched.
  if (!(take.take > 0.0f)) return;
  for (ChannelState& state : states) {
    if (state.channel == Channel::Eyes) continue;
    if (state.channel != Channel::ModelOff) {
      // With a take of 0.75, a level of 0.8 drops to 0.2.
      state.level *= 1.0f - take.take;
    } else if (take.model_off > state.level) {
      state.level = take.model_off;
      state.intensity = std::fmax(state.intensity, 1.0f);
      if (state.status != Status::Running && state.status != Status::ForcedOn) state.status = Status::Running;
    }
  }
}

std::optional<FxActive> channeled(const FxDirector& director, std::uint64_t scene_seed,
                                  const fx_channels::Forced& forced, float beat, std::uint32_t bar, float damping) {
  const std::uint64_t seed = director_seed(director, scene_seed);
  fx_channels::ChannelStates states = fx_channels::channels_at(director.channels, seed, forced, beat, damping);
  // Must come before the picks are built, because they copy the levels changed here.
  eyes_take_over(states, beat);

  FxActive active;
  // These bounds stand when no phrase has begun by this bar.
  active.phrase_start = 0;
  active.phrase_end = 4;
  const fx_channels::PlanView plan = fx_channels::plan_view(director.channels, seed, bar);
  for (const fx_channels::Phrase& phrase : plan.phrases) {
    // The last phrase that has begun wins, which needs the phrases in order of their start.
    if (phrase.start > bar) break;
    active.phrase_start = phrase.start;
    active.phrase_end = phrase.end;
    active.phrase_kind = phrase.kind;
  }

  for (const ChannelState& state : states) {
    // A silent channel gives no pick but stays in `active.channels`.
    if (!(state.level > 0.0f)) continue;
    if (state.channel == Channel::Moments) {
      moment_channel_picks(director, state, beat, active.picks);
    } else if (const auto kind = channel_moment(state.channel)) {
      // The duration is the whole run in beats, at least one bar: bars 8 to 12 give 16. The
      // envelope is the channel's level as it stands.
      active.picks.push_back({.size = state.size * state.intensity,
                              .speed = state.speed,
                              .duration = 4.0f * static_cast<float>(std::max<std::uint32_t>(1, state.end - state.start)),
                              .progress = state.progress,
                              .envelope = state.level,
                              .kind = *kind});
    }
  }

  const Lengths range = lengths(director);
  for (const fx_channels::FiredMoment& fired : forced.moments) {
    // Fired moments last two beats whatever the director's lengths; only a transition takes its
    // length from them.
    const float duration = fired.kind == MomentKind::Transition ? range.transition : 2.0f;
    const float u = (beat - fired.beat) / duration;
    if (u >= 0.0f && u < 1.0f)
      active.picks.push_back({fired.size, 1.0f, duration, u, moment_envelope(u, duration), fired.kind});
  }

  // The zero test guards the modulo below. A damping of a half or more drops these transitions.
  if (director.transition_bars != 0 && damping < 0.5f) {
    // The last multiple at or before this bar: bar 37 with a transition every 16 bars gives 32.
    // Mark 0 is skipped below, so nothing plays at the very start.
    const std::uint32_t mark = bar - bar % director.transition_bars;
    const float start = 4.0f * static_cast<float>(mark);
    const float into = beat - start;
    if (mark != 0 && into >= 0.0f && into < range.transition) {
      const float p = into / range.transition;
      const float envelope = moment_envelope(p, range.transition);
      active.picks.push_back({1.0f, 1.0f, range.transition, p, envelope, MomentKind::Transition});
      active.transition = {true,
                           p,
                           envelope,
                           transition_amount(p),
                           start + 0.1f * range.transition,
                           start + 0.5f * range.transition,
                           start + range.transition};
    }
  }

  active.grid = fx_channels::grid_visibility(seed, active.phrase_start, active.phrase_end, beat);
  // Copied after the eyes' take-over, so readers see the lowered levels. The schedule road leaves
  // this list empty, which is how `inner_leak` and `channel_gain` tell the two apart.
  active.channels.assign(states.begin(), states.end());
  return active;
}

}  // namespace

// The pointer goes into `channels`, so it lasts only as long as this object and that list stay
// unchanged.
const fx_channels::ChannelState* FxActive::channel(fx_channels::Channel kind) const {
  const auto found = std::ranges::find(channels, kind, &ChannelState::channel);
  return found == channels.end() ? nullptr : &*found;
}

float FxActive::inner_leak() const {
  if (channels.empty()) return 1.0f;
  // The strongest source counts, not the sum. Rays at level 0.8 and intensity 1.5 give 1.2, which
  // the last line caps at 1.
  float leak = 0.0f;
  for (const ActivePick& pick : picks)
    if (pick.kind == MomentKind::Deconstruct || pick.kind == MomentKind::Sweep || pick.kind == MomentKind::Transition)
      leak = std::fmax(leak, pick.envelope);
  if (const ChannelState* rays = channel(Channel::InnerRays)) leak = std::fmax(leak, rays->level * rays->intensity);
  if (const ChannelState* off = channel(Channel::ModelOff)) leak = std::fmax(leak, off->level);
  return std::fmin(leak, 1.0f);
}

std::vector<FxStep> schedule(const FxDirector& director, std::uint64_t scene_seed, std::uint32_t last_bar,
                             float min_gap_beats) {
  // Zero lengths are left out because the cursor is divided by the length.
  std::vector<std::uint32_t> lengths_in_bars;
  for (const std::uint32_t length : director.bars)
    if (length != 0) lengths_in_bars.push_back(length);
  // Transition is left out, as it comes only from the transition bars. Repeats are dropped so that
  // a pick of distinct indices is also a pick of distinct kinds.
  std::vector<MomentKind> kinds;
  for (const MomentKind kind : director.moments)
    if (kind != MomentKind::Transition && std::ranges::find(kinds, kind) == kinds.end()) kinds.push_back(kind);
  std::vector<MomentKind> light_kinds;
  for (const MomentKind kind : kinds)
    if (!heavy(kind)) light_kinds.push_back(kind);

  const std::uint64_t seed = director_seed(director, scene_seed);
  const Lengths range = lengths(director);
  std::vector<FxStep> steps;
  // A list holding only Transition passes this test; its steps then have picks on transition bars
  // alone.
  if (lengths_in_bars.empty() || director.moments.empty()) return steps;
  // 64 bits: the step after the last bar of the range must not wrap to 0.
  std::uint64_t cursor = 0;
  std::optional<std::uint64_t> last_heavy;
  std::vector<MomentKind> previous;
  for (std::uint64_t n = 0;; ++n) {
    const std::uint64_t u = keyed_hash(seed, n);
    const std::uint64_t length = lengths_in_bars[keyed_hash(u, 1) % lengths_in_bars.size()];
    // The next multiple of `length` after the cursor: from bar 20, length 8 gives 24 and length 16
    // gives 32. The cursor always grows, so the loop ends.
    cursor = (cursor / length + 1) * length;
    if (cursor > last_bar) break;
    FxStep step{.picks = {}, .bar = static_cast<std::uint32_t>(cursor), .beats = 0.0f};
    if (director.transition_bars != 0 && cursor % director.transition_bars == 0) {
      step.picks = {{MomentKind::Transition, 1.0f, 1.0f}};
      step.beats = range.transition;
    } else {
      step.beats = limited(nearest(unit_float(keyed_hash(u, 3)) * range.span + range.min), 1.0f, 4.0f);
      // The gap is counted in beats from the last heavy step: bar 8 to bar 12 is 16 beats, too
      // soon for a gap of 20 but not for one of 16.
      const bool too_soon = last_heavy && static_cast<float>((cursor - *last_heavy) * 4) < min_gap_beats;
      const std::vector<MomentKind>& open = too_soon ? light_kinds : kinds;
      // When only heavy kinds are listed and it is too soon, the step stays empty. It is still
      // added, and so ends the step before it.
      if (!open.empty()) step.picks = step_picks(director, u, n, open, previous);
    }
    // An empty step or a transition clears the memory of the earlier picks, so they may come again
    // right after it.
    previous = sorted_kinds(step.picks);
    if (std::ranges::any_of(step.picks, [](const MomentPick& pick) { return heavy(pick.kind); })) last_heavy = cursor;
    steps.push_back(std::move(step));
  }
  return steps;
}

std::optional<FxActive> active_with(const FxDirector& director, std::uint64_t scene_seed,
                                    const fx_channels::Forced& forced, float beat, float min_gap_beats,
                                    float damping) {
  // The negated test turns away NaN along with negative beats.
  if (!(beat >= 0.0f) || !director.enabled) return std::nullopt;
  const float walked = fx_channels::walked_beat(beat);
  const std::uint32_t bar = bar_of_beat(walked);
  // This road ignores `forced` and `damping`; the channel road ignores the least gap.
  if (!director.channels.enabled) return scheduled(director, scene_seed, walked, bar, min_gap_beats);
  return channeled(director, scene_seed, forced, walked, bar, damping);
}

float channel_gain(const std::optional<FxActive>& active, fx_channels::Channel channel) {
  // Without channels there is nothing to turn down, so the gain is full. With them, a channel that
  // is not found is silent.
  if (!active || active->channels.empty()) return 1.0f;
  const ChannelState* state = active->channel(channel);
  return state ? state->level * state->intensity : 0.0f;
}

Ambient ambient(const FxDirector& director, const std::optional<FxActive>& active, MomentKind kind) {
  Ambient shown;
  if (active) {
    // Only the first pick of this kind counts, even if a fired moment added another.
    const auto pick = std::ranges::find(active->picks, kind, &ActivePick::kind);
    if (pick != active->picks.end()) {
      shown.envelope = pick->envelope;
      shown.size = pick->size;
      shown.speed = pick->speed;
    }
  }
  const bool only_in_moments = director.enabled && (director.exclusive || director.channels.enabled);
  // With envelope 0.8 and size 1 the level is 0.8 when shown only in moments, else 1.4, as the
  // moment then adds to a steady 1.
  shown.level = only_in_moments ? shown.size * shown.envelope : 1.0f + 0.5f * shown.envelope * shown.size;
  return shown;
}

}  // namespace core::face_fx
