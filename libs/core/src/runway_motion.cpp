/*
 * Works out the runway's motion from the music, the beat and seeded draws, without state between
 * calls. `React` scales audio levels into drives, `channels` and `gain` give the strength of the
 * effect channels, `Transformer` places timed windows, and `Cable` and `snap_pose` give positions
 * and poses. The random values are numbered draws from keyed hashes, so changing a draw number or
 * the order of draws changes the motion.
 */
#include "core/runway_motion.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/splitmix.hpp"

namespace core::runway {
namespace {

using fx_channels::Channel;
using fx_channels::ChannelState;

// fmin and fmax ignore a NaN operand, so a NaN clamps to the low end.
float clamp_to(float x, float low, float high) { return std::fmin(std::fmax(x, low), high); }
float clamp01(float x) { return clamp_to(x, 0.0f, 1.0f); }
float smoothstep(float u) { return u * u * (3.0f - 2.0f * u); }
// Draw `n` (1, 2, ...) of the stream that starts at `h`, in [0, 1).
float draw(std::uint64_t h, std::uint64_t n) { return unit_float(stream_draw(h, n)); }

bool is_runway_channel(Channel channel) { return std::ranges::find(kChannels, channel) != kChannels.end(); }

// 0 below 0, the largest key at or beyond 2^64.
std::uint64_t step_number(float n) {
  // A negative or NaN step becomes 0, and the test below catches values too large to convert, for
  // which the cast would be undefined.
  n = std::fmax(n, 0.0f);
  if (n >= 0x1p64f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(n);
}

std::array<float, 3> step_pose(const Snap& snap, std::uint64_t stream, std::uint64_t item, float n) {
  const std::uint64_t h = keyed_hash(stream, keyed_hash(item + 1, step_number(n)));
  // About a third of the steps use the neutral pose, so an item often returns to its place.
  // Otherwise the slide lies in -0.2..1 of its setting, the lift in 0..1 and the rotation in
  // -1..1.
  if (draw(h, 1) < 0.33f) return {0.0f, 0.0f, 0.0f};
  return {(draw(h, 2) * 1.2f - 0.2f) * snap.slide, draw(h, 3) * snap.lift, (2.0f * draw(h, 4) - 1.0f) * snap.rotate};
}

}  // namespace

std::array<float, 8> React::drive(const features::MusicFrame& music) const {
  const float bar = std::fmax(music.beat, 0.0f) / 4.0f;
  const float in_bar = bar - std::trunc(bar);
  // Levels are clamped before their gains apply, so a gain above 1 can still lift a drive above 1.
  // The downbeat push starts at its full gain on each bar and has decayed to about 0.08 of it one
  // beat later.
  return {clamp01(music.kick) * kick_chase,
          clamp01(music.kick) * kick_line,
          clamp01(std::fmax(music.bass, music.sub)) * bass_breathe,
          clamp01(music.bass) * bass_fog,
          clamp01(std::fmax(music.high, music.air)) * highs_sparkle,
          clamp01((music.mid + 0.4f) * music.onset) * snare_fins,
          std::exp(-10.0f * in_bar) * downbeat_push,
          clamp01(music.onset) * transient_debris};
}

// A channel that is not in the list counts as silent. Level 1 at intensity 2 gives the cap of 1.5,
// not 2.
float gain(std::span<const ChannelState> states, Channel channel) {
  const auto state = std::ranges::find(states, channel, &ChannelState::channel);
  if (state == states.end()) return 0.0f;
  return clamp_to(state->level * state->intensity, 0.0f, 1.5f);
}

std::vector<ChannelState> channels(const Runway& runway, std::uint64_t key, const fx_channels::Forced& forced,
                                   float beat, float damping) {
  if (!runway.director.enabled) return {};
  fx_channels::Channels director = runway.director;
  // Only the copy is trimmed; the runway's own list stays as it was. The result is filtered too,
  // so the caller gets nothing but runway channels.
  std::erase_if(director.list, [](Channel channel) { return !is_runway_channel(channel); });
  const std::uint64_t seed = keyed_hash(key, keyed_hash(director.seed, 0x51570A1D));
  const fx_channels::ChannelStates states = fx_channels::channels_at(director, seed, forced, beat, damping);
  std::vector<ChannelState> kept;
  kept.reserve(kChannels.size());
  for (const ChannelState& state : states)
    if (is_runway_channel(state.channel)) kept.push_back(state);
  return kept;
}

// Replays the windows from the first one on each call until it reaches the bar asked for. With
// phrases of 8 bars, a window from bar 0 with length 6 and a gap of 4 ends its pause at bar 10, so
// the next window starts at bar 16.
float Transformer::weight(std::uint64_t key, float beat) const {
  if (beat < 0.0f || !enabled) return 0.0f;
  const float x = beat / 4.0f;
  const float phrase_bars = std::fmax(phrase, 1.0f);
  const float first_bar = std::fmax(first, 0.0f);
  const float ease = std::fmax(ease_beats / 4.0f, 0.05f);
  // Both ends are clamped and then sorted, so a pair given in reverse order draws from the same
  // range.
  const float a = clamp_to(bars[0], 4.0f, 8.0f);
  const float b = clamp_to(bars[1], 4.0f, 8.0f);
  const float length_min = std::fmin(a, b);
  const float length_span = std::fmax(a, b) - length_min;
  const float c = std::fmax(cooldown[0], 0.0f);
  const float d = std::fmax(cooldown[1], 0.0f);
  const float gap_min = std::fmin(c, d);
  const float gap_span = std::fmax(c, d) - gap_min;
  const std::uint64_t h = keyed_hash(key, keyed_hash(seed, 0x7A115F0E));
  std::uint64_t n = 1;
  float start = std::ceil(first_bar / phrase_bars) * phrase_bars;
  // The limit bounds the work for a very late beat; past that many windows the weight is 0.
  for (int window = 0; window < 100'000; ++window) {
    if (start > x) return 0.0f;
    // Each window takes one draw for its length and one for its gap, in turn, so no window can be
    // placed without walking those before it.
    const float length = std::round(length_min + draw(h, n++) * length_span);
    const float end = start + length;
    // The smaller of the fade in and the fade out wins: with an ease of 4 beats, half a bar from
    // either edge gives 0.5.
    if (end > x) return std::fmin(smoothstep(clamp01((x - start) / ease)), smoothstep(clamp01((end - x) / ease)));
    const float gap = gap_min + draw(h, n++) * gap_span;
    start = std::ceil((end + gap) / phrase_bars) * phrase_bars;
  }
  return 0.0f;
}

// Capping each factor first keeps the product at 16384 or less, so it cannot overflow.
std::uint32_t Cable::copies() const { return std::min(count, 64u) * std::min(links, 256u); }

Cable::Link Cable::link(std::uint32_t cable, std::uint32_t at, float beat) const {
  const std::uint64_t f = keyed_hash(seed, static_cast<std::uint64_t>(cable) + 1);
  const float ox = (2.0f * draw(f, 1) - 1.0f) * area[0];
  const float oy = (2.0f * draw(f, 2) - 1.0f) * area[1];
  const float oz = (2.0f * draw(f, 3) - 1.0f) * area[2];
  const float kx = 0.6f + draw(f, 4) * 0.79999995f;
  const float ky = 0.5f + draw(f, 5) * 0.79999995f;
  const float kz = 0.4f + draw(f, 6) * 0.8000001f;
  const float phase = draw(f, 7) * 6.2831855f;
  // Centres the links on the cable's origin: 10 links with spacing 1 run from -5 to 4.
  const float e = static_cast<float>(at) * spacing - static_cast<float>(links) * 0.5f * spacing;
  const float time = beat * speed + phase;
  const auto point = [&](float s) -> std::array<float, 3> {
    return {ox + 1.4f * amplitude * std::sin(kx * s * 0.35f + time),
            oy + 0.6f * amplitude * std::sin(ky * s * 0.5f + 1.7f * time),
            oz + s + 0.5f * amplitude * std::cos(kz * s * 0.3f + 0.8f * time)};
  };
  const auto here = point(e);
  // The direction is the difference to a point 0.05 further along, so it is short and not of unit
  // length.
  const auto next = point(e + 0.05f);
  return {here, {next[0] - here[0], next[1] - here[1], next[2] - here[2]}};
}

std::array<float, 3> snap_pose(const Snap& snap, std::uint64_t stream, std::uint64_t item, float beat, float weight) {
  if (weight <= 0.0f) return {0.0f, 0.0f, 0.0f};
  const float step = clamp_to(snap.beats, 0.5f, 2.0f);
  const float q = std::fmax(beat, 0.0f) / step;
  const float k = std::floor(q);
  const float phase = q - std::trunc(q);
  // Before the first step, k - 1 is -1, which `step_number` turns into 0. Both poses are then the
  // same and the item holds still through step 0.
  const auto prev = step_pose(snap, stream, item, k - 1.0f);
  const auto cur = step_pose(snap, stream, item, k);
  // The move takes the first 0.4 of the step, and the item then rests on the new pose.
  const float u = clamp01(phase / 0.4f);
  const float v = u - 1.0f;
  const float o = std::fmax(snap.overshoot, 0.0f);
  // Runs from 0 at v = -1 to 1 at v = 0, going past 1 on the way when `o` is above 0: with o =
  // 1.7, v = -0.5 gives about 1.09.
  const float e = 1.0f + (o + 1.0f) * v * v * v + o * v * v;
  std::array<float, 3> pose{};
  for (std::size_t i = 0; i < pose.size(); ++i) pose[i] = (prev[i] + (cur[i] - prev[i]) * e) * weight;
  return pose;
}

}  // namespace core::runway
