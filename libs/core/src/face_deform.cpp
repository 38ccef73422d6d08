// The face deformation of one frame.
#include "core/face_deform.hpp"

#include <cmath>

#include "base/numeric.hpp"
#include "core/band.hpp"
#include "core/curves.hpp"
#include "core/splitmix.hpp"

namespace core::face_fx {

namespace {

using visuals::level;

// The automatic sweep of the cycle that holds the beat, if one runs.
void automatic_sweep(const Deform& deform, const FxDirector& director, std::uint64_t scene_seed, float beat,
                     FaceDeform& out) {
  // The automatic sweep gives way to a director that is exclusive or runs its channels.
  if (director.enabled && (director.exclusive || director.channels.enabled)) return;
  if (!(deform.sweep > 0.0f && deform.sweep_bars > 0.0f)) return;
  // Counts sweep cycles: with sweep_bars at 2, beat 20 gives 2.5, which is cycle 2 at phase 0.5.
  const float u = beat / (4.0f * deform.sweep_bars);
  // Going through a signed integer keeps the cycles before beat 0 distinct.
  const auto cycle = static_cast<std::uint64_t>(base::saturate_cast<std::int64_t>(std::floor(u)));
  const std::uint64_t h = keyed_hash(scene_seed, cycle);
  // The chance and the direction use different keys on the same cycle hash, so whether a sweep
  // runs does not decide which way it goes.
  if (!(unit_float(keyed_hash(h, 0x5357)) < deform.sweep_chance)) return;
  out.sweep_phase = u - std::trunc(u);
  if (deform.sweep_dir > 0.0f)
    out.sweep_dir = 1.0f;
  else if (deform.sweep_dir < 0.0f)
    out.sweep_dir = -1.0f;
  else
    out.sweep_dir = unit_float(keyed_hash(h, 0x4449)) < 0.5f ? -1.0f : 1.0f;
}

// Adds the running moments of `active` to the amounts.
void add_moments(const Deform& deform, const FxDirector& director, const features::MusicFrame& music,
                 const FxActive& active, FaceDeform& out) {
  // Explode, twist and breathe are summed, so overlapping moments stack or cancel. Extrude,
  // shatter, ripple and the sweep amount keep the largest value instead, so overlaps do not build
  // up.
  const float intensity = std::fmax(director.intensity, 0.0f);
  const float punch = 1.0f + 0.15f * std::fmax(unit_clamp(music.kick), unit_clamp(music.onset));
  const float high = unit_clamp(music.high);
  // Gives +1 for phrases that start on a multiple of 8 and -1 for the rest, which turns twists and
  // sweeps the other way.
  const float sign = active.phrase_start % 8 == 0 ? 1.0f : -1.0f;
  for (const ActivePick& pick : active.picks) {
    // The negated test also drops a NaN envelope.
    if (channel_like(pick.kind) || !(pick.envelope > 0.0f)) continue;
    const float e = pick.envelope;
    const float s = intensity * e * pick.size;
    // Rises over the first 1 / duration of the progress, at most 0.6 of it, and falls from 0.6 to
    // the end. A duration of 4 puts the rise in the first quarter.
    const float shape = smooth(pick.progress / std::fmin(1.0f / pick.duration, 0.6f)) *
                        (1.0f - smooth((pick.progress - 0.6f) / 0.39999998f));
    const float v = pick.size * shape * intensity;
    out.high_moment = std::fmax(out.high_moment, high * s);
    switch (pick.kind) {
      case MomentKind::Explode:
        out.explode += s * punch;
        out.extrude = std::fmax(out.extrude, 0.35f * v);
        break;
      case MomentKind::Implode:
        out.explode -= 0.35f * s * punch;
        out.extrude = std::fmax(out.extrude, 0.2f * v);
        break;
      case MomentKind::Extrude:
        out.extrude = std::fmax(out.extrude, v * (0.85f + 0.15f * punch));
        break;
      case MomentKind::Deconstruct:
        out.shatter = std::fmax(out.shatter, 0.85f * s);
        break;
      case MomentKind::Sweep:
        // The floor of 0.3 keeps the sweep present while its envelope is still small.
        out.sweep = std::fmax(out.sweep, (0.6f + 0.4f * level(deform.sweep_band, music)) * std::fmax(s, 0.3f));
        // Replaces the phase and direction that the automatic sweep may have set.
        out.sweep_phase = pick.progress;
        out.sweep_dir = -sign;
        break;
      case MomentKind::Ripple:
        out.ripple = std::fmax(out.ripple, 0.04f * s);
        break;
      case MomentKind::Twist:
        out.twist += 0.25f * sign * s;
        break;
      case MomentKind::Breathe:
        out.breathe += (level(deform.breathe_band, music) + 0.5f) * 0.05f * s;
        break;
      case MomentKind::Transition:
        // Uses the envelope without the pick's size, unlike the other explode terms.
        out.explode += 1.2f * e * intensity * punch;
        out.extrude = std::fmax(out.extrude, 0.3f * v);
        out.transition_envelope = e;
        break;
      default:
        break;
    }
  }
}

}  // namespace

// Builds the frame in layers: the configured amounts, then the automatic sweep, then the
// director's moments. The order matters because add_moments adds to, or takes the maximum with,
// what is already in `out`.
FaceDeform deform_with(const Deform& deform, const FxDirector& director, std::uint64_t scene_seed,
                       const features::MusicFrame& music, const fx_channels::Forced& forced, float min_gap_beats,
                       float damping) {
  FaceDeform out;
  out.breathe = deform.breathe * level(deform.breathe_band, music);
  out.ripple = std::fmax(deform.ripple, 0.0f);
  out.twist = deform.twist;
  out.extrude = std::fmax(deform.extrude, 0.0f);
  out.shatter = unit_clamp(deform.shatter);
  out.explode = deform.explode;
  // The band scales the sweep between 0.4 and 1: a level of 0.5 gives 0.7 of the configured
  // amount.
  out.sweep = std::fmax(deform.sweep, 0.0f) * (0.4f + 0.6f * level(deform.sweep_band, music));
  automatic_sweep(deform, director, scene_seed, music.beat, out);

  out.active = active_with(director, scene_seed, forced, music.beat, min_gap_beats, damping);
  // With no active moments the configured amounts and the automatic sweep stand as they are.
  if (!out.active) return out;
  if (const auto* off = out.active->channel(fx_channels::Channel::ModelOff); off && off->level > 0.0f) {
    out.model_off = std::fmin(1.0f, off->level);
    // Even and odd picks take the model off in opposite directions.
    out.model_off_dir = off->index % 2 == 0 ? 1.0f : -1.0f;
  }
  add_moments(deform, director, music, *out.active, out);
  out.transition_amount = out.active->transition.on ? out.active->transition.amount : 0.0f;
  return out;
}

}  // namespace core::face_fx
