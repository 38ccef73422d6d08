// The channel states, camera tricks and grid visibility.
#include "core/fx_states.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/fx_eyes.hpp"
#include "core/fx_plan.hpp"
#include "core/splitmix.hpp"
#include "fx_levels.hpp"

namespace core::fx_channels {

namespace {

using LatestRuns = std::array<const Run*, kChannelCount>;
using Cfgs = std::array<ChannelCfg, kChannelCount>;

// Each channel's newest run starting at or before `bar`, the eyes apart. The
// walk goes back from the newest run and stops once every channel that can
// run has one.
LatestRuns latest_runs(const Channels& channels, const Cfgs& cfgs, PlanView plan, std::uint32_t bar) {
  // Marking the eyes up front leaves them out of wanted, and exchange counts a channel listed
  // twice only once; too high a count would send the walk below through the whole plan.
  std::array<bool, kChannelCount> counted{};
  counted[number(Channel::Eyes)] = true;
  std::size_t wanted = 0;
  for (const Channel channel : channels.list)
    if (cfgs[number(channel)].weight > 0.0f && !std::exchange(counted[number(channel)], true)) ++wanted;
  LatestRuns latest{};
  std::size_t found = 0;
  for (auto run = plan.runs.rbegin(); run != plan.runs.rend() && found < wanted; ++run) {
    const Run*& slot = latest[number(run->channel)];
    // The plan covers the whole phrase that holds bar, so a fill later in that phrase can start
    // after it and is passed over.
    if (run->channel == Channel::Eyes || slot != nullptr || run->start > bar) continue;
    slot = &*run;
    ++found;
  }
  return latest;
}

ChannelState state_of(Channel channel, const ChannelCfg& cfg, const Run* run, float beat, std::uint32_t bar) {
  ChannelState state = idle_state(channel, cfg);
  if (run == nullptr) return state;
  state.hash = run->hash;
  state.intensity = run->intensity;
  state.size = run->size;
  state.speed = run->speed;
  state.start = run->start;
  state.end = run->end;
  state.ready = run->ready;
  state.index = run->index;
  const float start = 4.0f * static_cast<float>(run->start);
  const float end = 4.0f * static_cast<float>(run->end);
  // A run over bars 4 to 8 with ready at 12 plays until beat 32, cools through bars 8 to 11, and
  // from bar 12 has the idle status while keeping the run's figures.
  if (beat < end)
    run_at(state, beat, start, end, cfg.fade_beats);
  else if (bar < run->ready)
    state.status = Status::Cooling;
  return state;
}

void apply_entry(ChannelState& state, const ForcedChannel& entry, float fade_beats, float beat, std::uint32_t bar) {
  const float share = entry_share(beat, entry.start, fade_beats);
  if (!entry.on) {
    state.level *= 1.0f - share;
    return;
  }
  state.status = Status::ForcedOn;
  // Takes the larger of the two, so a channel already playing at 0.8 does not dip while the forced
  // entry is still at 0.3.
  state.level = std::fmax(state.level, share);
  state.intensity = entry.level;
  if (entry.seed) state.hash = *entry.seed;
  // No run (its end is 0) or one that is over: the forced look at its plain size and speed.
  if (state.end <= bar) {
    state.size = 1.0f;
    state.speed = 1.0f;
  }
}

// `x` mod `m` in [0, m) for positive `m` (-0.25 mod 1 is 0.75).
float wrapped(float x, float m) {
  const float r = std::fmod(x, m);
  return r < 0.0f ? r + m : r;
}

}  // namespace

ChannelStates channels_at(const Channels& channels, std::uint64_t seed, const Forced& forced, float beat,
                          float damping) {
  // Matches plan_view, which also goes back to bar 0 at the top of the range, so plan and states
  // agree.
  beat = walked_beat(beat);
  const std::uint32_t bar = bar_of_beat(std::fmax(beat, 0.0f));
  damping = unit_clamp(damping);
  const PlanView plan = channels.enabled ? plan_view(channels, seed, bar) : PlanView{};
  Cfgs cfgs;
  for (std::size_t n = 0; n < kChannelCount; ++n) cfgs[n] = channels.cfg(static_cast<Channel>(n));
  const LatestRuns latest = latest_runs(channels, cfgs, plan, bar);
  ChannelStates states;
  for (std::size_t n = 0; n < kChannelCount; ++n) {
    const auto channel = static_cast<Channel>(n);
    if (channel == Channel::Eyes) {
      states[n] = eyes_state(channels, plan, forced, beat, damping);
      continue;
    }
    ChannelState& state = states[n] = state_of(channel, cfgs[n], latest[n], beat, bar);
    const auto entry = forced.channels.find(channel);
    // A forced entry is not damped. Otherwise a damping weight of 0.5 under damping 0.5 leaves 1 -
    // 0.5 * 0.5 = 0.75 of the level.
    if (channels.enabled && entry != forced.channels.end())
      apply_entry(state, entry->second, cfgs[n].fade_beats, beat, bar);
    else
      state.level *= 1.0f - (1.0f - damping_weight(channel)) * damping;
  }
  return states;
}

CameraTrick camera_trick(const ChannelState& camera, float beat, float fov) {
  constexpr float kPi = std::numbers::pi_v<float>;
  // camera_trick_seed returns the first slot of each kind, so reordering this table changes what a
  // named trick does.
  static constexpr std::array<TrickKind, 10> kKinds{
      TrickKind::Punch, TrickKind::Punch, TrickKind::Punch, TrickKind::Punch, TrickKind::Push,
      TrickKind::Push,  TrickKind::Dolly, TrickKind::Dolly, TrickKind::Dolly, TrickKind::Arc};
  CameraTrick trick{.kind = kKinds[camera.hash % 10]};
  const float g = unit_clamp(camera.level);
  const float l = camera.index % 2 == 0 ? 1.0f : -1.0f;
  const float t = beat - 4.0f * static_cast<float>(camera.start);
  const float size = std::clamp(camera.size, 0.5f, 1.5f);
  switch (trick.kind) {
    case TrickKind::Punch: {
      // Restarts every beat: the view narrows until 0.06 of a beat, to 0.93 at full level and size
      // 1, and is back to 1 at 0.9.
      const float p = wrapped(t, 1.0f);
      const float envelope = smooth(p / 0.06f) * (1.0f - smooth((p - 0.06f) / 0.84f));
      trick.fov = 1.0f - 0.07f * size * envelope * g;
      break;
    }
    case TrickKind::Push:
      trick.distance = 1.0f + 0.14f * l * size * g * std::sin(-kPi * camera.progress);
      break;
    case TrickKind::Dolly: {
      // One move in eight beats: it builds until 1.5, holds to 3 and is gone by 4.5. At full level
      // and size 1, d reaches 0.7, giving distance 1.7, or 0.65 on every third run.
      const float p = wrapped(t, 8.0f);
      const float envelope = smooth(p / 1.5f) * (1.0f - smooth((p - 3.0f) / 1.5f));
      const float d = 0.7f * size * g * envelope;
      trick.distance = camera.index % 3 == 2 ? 1.0f - d / 2.0f : 1.0f + d;
      // The field of view that keeps the subject's size on screen; a camera
      // that has not moved keeps its own exactly.
      if (trick.distance != 1.0f) {
        constexpr float kDegrees = 180.0f / kPi;
        const float half = std::tan(fov / kDegrees / 2.0f);
        // The result is a ratio, not an angle: 90 degrees at distance 1.7 becomes 2 * atan(1 /
        // 1.7), about 60.9 degrees, so about 0.68.
        trick.fov = 2.0f * std::atan(half / trick.distance) * kDegrees / std::fmax(fov, 0.001f);
      }
      break;
    }
    case TrickKind::Arc: {
      // Zero at both ends of the run and largest halfway, so the camera leaves and returns without
      // a jump.
      const float w = std::sin(kPi * camera.progress);
      trick.yaw = 0.12f * l * g * w;
      trick.offset = 0.05f * l * g * w;
      break;
    }
  }
  return trick;
}

GridVisibility grid_visibility(std::uint64_t seed, std::uint32_t start, std::uint32_t end, float beat) {
  if (start == 0) return {};
  // For bars 8 to 16 this rises over beats 32 to 33 and falls over beats 63 to 64.
  const float envelope =
      smooth(beat - 4.0f * static_cast<float>(start)) * (1.0f - smooth(beat - (4.0f * static_cast<float>(end) - 1.0f)));
  // The draw depends on seed and start alone, so the choice holds through the whole stretch.
  const float u = unit_float(splitmix64(keyed_hash(keyed_hash(seed, 0x6A1D), start)));
  // Of 100 draws about 65 return the defaults, 15 fade the grid out, 15 trade it for the second,
  // and 5 add the second while the grid stays.
  if (u < 0.65f) return {};
  if (u < 0.8f) return {.grid = 1.0f - envelope, .second = 0.0f};
  if (u < 0.95f) return {.grid = 1.0f - envelope, .second = envelope};
  return {.grid = 1.0f, .second = envelope};
}

}  // namespace core::fx_channels
