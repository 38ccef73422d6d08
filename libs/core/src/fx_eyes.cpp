// The eyes channel: its runs, its state, its take-over and the eye swarm's.
#include "core/fx_eyes.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/splitmix.hpp"
#include "fx_levels.hpp"

namespace core::fx_channels {

namespace {

// The least cooldown between two eye looks, in bars.
constexpr std::uint64_t kEyesRest = 32;
// Cue k gets index 1000 + k, which sets it apart from planned runs with lower indices.
constexpr std::uint32_t kCueIndex = 1000;

// Turns a planned run from bars into beats, with a length of at least one bar and at most
// `kLongestRun`.
EyesRun planned(const Run& run) {
  const std::uint64_t length = run.end == run.start ? 1 : std::min<std::uint64_t>(run.end - run.start, kLongestRun);
  const std::uint64_t end = run.start + length;
  // The comparison keeps the unsigned subtraction from wrapping. The rest is then added to the end
  // worked out above: a run ending at bar 16 and ready at 20 rests 32 bars instead of 4, until
  // beat 192.
  std::uint64_t rest = run.ready > run.end ? run.ready - run.end : 0;
  if (rest <= kEyesRest) rest = kEyesRest;
  return {.hash = run.hash,
          .start = 4.0f * static_cast<float>(run.start),
          .end = 4.0f * static_cast<float>(end),
          .ready = 4.0f * static_cast<float>(end + rest),
          .index = run.index,
          .intensity = run.intensity,
          .size = run.size,
          .speed = run.speed};
}

EyesRun cued(const ChannelCfg& cfg, float cue, std::uint32_t k) {
  // A cue waits for the next bar line: beat 5 starts at 8, while beat 8 starts at once. Negative
  // cues start at 0.
  const float start = 4.0f * std::ceil(std::fmax(cue, 0.0f) / 4.0f);
  const float end = start + 4.0f * static_cast<float>(cfg.run_max);
  // The hash comes from the cue's exact bits and its place in the list, so the same cue gives the
  // same run each time.
  return {.hash = keyed_hash(keyed_hash(0xE7E5, std::bit_cast<std::uint32_t>(cue)), k),
          .start = start,
          .end = end,
          .ready = end + 4.0f * static_cast<float>(std::max<std::uint64_t>(cfg.cooldown_min, kEyesRest)),
          .index = kCueIndex + k,
          .intensity = std::fmax(cfg.intensity[1], 0.0f),
          .cued = true};
}

bool listed(const Channels& channels) { return std::ranges::find(channels.list, Channel::Eyes) != channels.list.end(); }

// An "off" entry ends the run from its bar on; a run that began after it never shows.
void switch_off(ChannelState& state, const ForcedChannel& entry, float fade_beats, float beat) {
  state.level *= 1.0f - entry_share(beat, entry.start, fade_beats);
  // A run under way is cut at the next bar line but keeps at least one bar: bars 8 to 16 with an
  // entry at beat 42 end at bar 11.
  if (4.0f * static_cast<float>(state.start) >= entry.start)
    state.status = Status::Idle;
  else if (4.0f * static_cast<float>(state.end) > entry.start)
    state.end = std::max(bar(std::ceil(entry.start / 4.0f)), state.start + 1);
}

}  // namespace

std::vector<EyesRun> eyes_runs(const Channels& channels, PlanView plan, const std::vector<float>& cues) {
  std::vector<EyesRun> runs;
  if (!channels.enabled || !listed(channels)) return runs;
  const ChannelCfg cfg = channels.cfg(Channel::Eyes);
  for (const Run& run : plan.runs)
    if (run.channel == Channel::Eyes) runs.push_back(planned(run));
  for (std::uint32_t k = 0; k < cues.size(); ++k) runs.push_back(cued(cfg, cues[k], k));
  // The filter below compares each run only with the last one kept, so the runs must be in order
  // first.
  order_eye_runs(runs);
  // Each run waits for the ready beat of the one kept before it.
  std::size_t kept = 0;
  // Packs the kept runs in place; `kept` never passes `n`, so no unread run is overwritten. With a
  // ready beat of 192, a run at 160 is dropped and one at 192 stays.
  for (std::size_t n = 0; n < runs.size(); ++n)
    if (n == 0 || runs[n].start >= runs[kept - 1].ready) runs[kept++] = runs[n];
  runs.resize(kept);
  return runs;
}

ChannelState eyes_state(const Channels& channels, PlanView plan, const Forced& forced, float beat, float damping) {
  const ChannelCfg cfg = channels.cfg(Channel::Eyes);
  ChannelState state = idle_state(Channel::Eyes, cfg);
  const std::vector<EyesRun> runs = eyes_runs(channels, plan, forced.eye_cues);
  // Finds the first run not yet begun; the one before it is current. A NaN beat matches at once,
  // which leaves the state idle.
  const auto after = std::ranges::find_if(runs, [&](const EyesRun& run) { return !(run.start <= beat); });
  if (after != runs.begin()) {
    const EyesRun& run = *(after - 1);
    state.start = bar(std::floor(run.start / 4.0f));
    state.end = bar(std::ceil(run.end / 4.0f));
    state.ready = bar(std::ceil(run.ready / 4.0f));
    state.index = run.index;
    state.hash = run.hash;
    state.intensity = run.intensity;
    state.size = run.size;
    state.speed = run.speed;
    // Past the ready beat neither branch applies: the bars and hash of the old run stay, with the
    // status from `idle_state`.
    if (beat < run.end)
      run_at(state, beat, run.start, run.end, cfg.fade_beats);
    else if (beat < run.ready)
      state.status = Status::Cooling;
  }
  const auto entry = forced.channels.find(Channel::Eyes);
  // Only an "off" entry acts here; cues reach the eyes through `eyes_runs`.
  if (entry != forced.channels.end() && !entry->second.on) switch_off(state, entry->second, cfg.fade_beats, beat);
  // Comes last, so it also scales a level that is already fading out.
  state.level *= 1.0f - damping;
  return state;
}

EyesTake eyes_take(const ChannelState& eyes, float beat) {
  // A cooling state passes on purpose, because the take fades out after the run has ended.
  if (eyes.start >= eyes.end || eyes.status == Status::Idle) return {};
  const float start = 4.0f * static_cast<float>(eyes.start);
  const float end = 4.0f * static_cast<float>(eyes.end);
  // For a run from beat 32 to 64, the take comes in over 32 to 34, the model returns over 61 to
  // 69, and the other channels return over 67 to 83.
  const float in = smoother((beat - start) / 2.0f);
  const float model_back = smoother((beat - (end - 3.0f)) / 8.0f);
  const float take_back = smoother((beat - (end + 3.0f)) / 16.0f);
  const float model_off = (1.0f - model_back) * in;
  return {.model_off = model_off, .take = std::fmax((1.0f - take_back) * in, model_off)};
}

ChannelState swarm_eyes(const ChannelKeys& schedule, std::uint64_t seed, const Forced& forced, float beat,
                        float damping) {
  // Made once per thread: the built-in palettes alone are 88 strings.
  thread_local Channels swarm = [] {
    Channels channels;
    channels.enabled = true;
    channels.list = {Channel::Eyes};
    return channels;
  }();
  // The object is reused by later calls on this thread, so the schedule is replaced each time and
  // none is left from an earlier caller.
  swarm.keys.insert_or_assign(Channel::Eyes, schedule);
  beat = walked_beat(beat);
  // The fmax gives a beat before 0 the plan of bar 0; `eyes_state` still gets the beat itself.
  const PlanView plan = plan_view(swarm, seed, bar_of_beat(std::fmax(beat, 0.0f)));
  return eyes_state(swarm, plan, forced, beat, unit_clamp(damping));
}

}  // namespace core::fx_channels
