#pragma once
// The face effect director at a beat: which face moments run, how far along
// and how strong, the effect channels' states, the grid's visibility and the
// world transition. In schedule mode the director lays the moments over the
// bars itself; with its channels switched on the channel plan, the forced
// moments and a periodic transition decide. Pure functions: every call lays
// the schedule out again from bar 0.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/face_fx.hpp"
#include "core/fx_forced.hpp"
#include "core/fx_states.hpp"

namespace core::face_fx {

// Grid, glitch, skin, lasers and bursts: moments that last a whole step.
constexpr bool channel_like(MomentKind kind) { return kind >= MomentKind::Grid && kind <= MomentKind::Bursts; }

struct MomentPick {
  MomentKind kind = MomentKind::Explode;
  float size = 1.0f;
  float speed = 1.0f;
  friend bool operator==(const MomentPick&, const MomentPick&) = default;
};

// One step of the schedule.
struct FxStep {
  std::vector<MomentPick> picks;
  std::uint32_t bar = 0;  // where the step starts
  float beats = 0.0f;     // the nominal length of its moments
  friend bool operator==(const FxStep&, const FxStep&) = default;
};

// One moment as seen at the asked beat.
struct ActivePick {
  float size = 0.0f;
  float speed = 1.0f;
  float duration = 0.0f;  // beats
  float progress = 0.0f;  // 0 at its start, 1 at its end; may lie outside
  float envelope = 0.0f;  // 0..1, 0 outside the moment
  MomentKind kind = MomentKind::Explode;
  friend bool operator==(const ActivePick&, const ActivePick&) = default;
};

// The world transition; the other fields mean something only while `on`.
struct FxTransition {
  bool on = false;
  float progress = 0.0f;
  float envelope = 0.0f;
  float amount = 0.0f;      // 0..1 break-up
  float start_beat = 0.0f;  // 10 % in: the renderer starts its world swap
  float swap_beat = 0.0f;   // halfway: the renderer swaps worlds
  float end_beat = 0.0f;
  friend bool operator==(const FxTransition&, const FxTransition&) = default;
};

struct FxActive {
  std::vector<ActivePick> picks;
  std::vector<fx_channels::ChannelState> channels;  // in channel order; empty in schedule mode
  fx_channels::GridVisibility grid;
  FxTransition transition;
  std::uint32_t phrase_start = 0;  // the current step's or plan phrase's bars
  std::uint32_t phrase_end = 0;
  std::uint8_t phrase_kind = 1;

  // The first state of `channel`, or null.
  const fx_channels::ChannelState* channel(fx_channels::Channel channel) const;
  // The share of the inner light that shows through the face, 0..1.
  float inner_leak() const;
  friend bool operator==(const FxActive&, const FxActive&) = default;
};

// The schedule's steps up to `last_bar`, in bar order. `min_gap_beats`
// keeps heavy moments apart.
std::vector<FxStep> schedule(const FxDirector& director, std::uint64_t scene_seed, std::uint32_t last_bar,
                             float min_gap_beats);

// The face moments at `beat`; nothing for a disabled director, a negative
// beat or one that is not a number, and in schedule mode before the first
// step. `forced` and `damping` (0..1) count in channel mode only. A beat
// whose bar is at or beyond `kTopBar` is answered as beat 0.
std::optional<FxActive> active_with(const FxDirector& director, std::uint64_t scene_seed,
                                    const fx_channels::Forced& forced, float beat, float min_gap_beats,
                                    float damping);

// Level × intensity of `channel`: 1 without a result or in schedule mode,
// 0 for a channel the result does not hold.
float channel_gain(const std::optional<FxActive>& active, fx_channels::Channel channel);

struct Ambient {
  float level = 1.0f;
  float envelope = 0.0f;
  float size = 0.0f;
  float speed = 1.0f;
  friend bool operator==(const Ambient&, const Ambient&) = default;
};

// How strongly the channel-like effect `kind` shows: only during its moments
// for an enabled director that is exclusive or runs channels, otherwise
// always, swelling during them.
Ambient ambient(const FxDirector& director, const std::optional<FxActive>& active, MomentKind kind);

}  // namespace core::face_fx
