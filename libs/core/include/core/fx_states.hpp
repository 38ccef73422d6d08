#pragma once
// What the renderer asks of the effect channels every frame: the state of
// each channel at a beat (the plan's runs, the director's forced entries and
// a damping amount together), the camera channel's trick as camera offsets,
// and how visible the face grid is in a phrase. Pure functions of their
// arguments; the plan is replayed from bar 0 behind them (see `plan`).
#include <array>
#include <cstdint>

#include "core/band.hpp"
#include "core/fx_channels.hpp"
#include "core/fx_forced.hpp"

namespace core::fx_channels {

enum class Status : std::uint8_t {
  Idle,
  Running,
  Cooling,  // the run ended and the channel is not ready again
  ForcedOn,
};

// One channel at a beat; the defaults are those of a channel without a run.
struct ChannelState {
  std::uint64_t hash = 0;
  float level = 0.0f;  // the channel's strength, normally 0..1
  float intensity = 0.0f;
  float size = 1.0f;
  float speed = 1.0f;
  float progress = 0.0f;    // 0..1 through the current run
  std::uint32_t start = 0;  // bars of the latest run (beats / 4, rounded out, for the eyes)
  std::uint32_t end = 0;
  std::uint32_t ready = 0;
  std::uint32_t index = 0;
  float kick = 0.0f;
  Channel channel = Channel::Moments;
  visuals::Band band = visuals::Band::Bass;
  Status status = Status::Idle;
  friend bool operator==(const ChannelState&, const ChannelState&) = default;
};

using ChannelStates = std::array<ChannelState, kChannelCount>;

// Every channel at `beat`, in number order. A channel takes its newest run
// that starts at or before the beat's bar; while `enabled`, a forced entry
// overrules it undamped (on: at least its fade-in, the entry's level as
// intensity; off: faded out); otherwise the level is turned down by
// `damping` (held to 0..1) times one minus the channel's damping weight.
// Not `enabled`, every channel is idle. A negative beat reads bar 0; a beat
// whose bar is at or beyond `kTopBar` is answered as beat 0.
ChannelStates channels_at(const Channels& channels, std::uint64_t seed, const Forced& forced, float beat,
                          float damping);

enum class TrickKind : std::uint8_t { Punch, Push, Dolly, Arc };

struct CameraTrick {
  float distance = 1.0f;  // multiplies the camera's distance to the subject
  float fov = 1.0f;       // multiplies its field of view
  float yaw = 0.0f;       // radians around the subject
  TrickKind kind = TrickKind::Punch;
  float offset = 0.0f;  // the smaller arc amount applied with the yaw
  friend bool operator==(const CameraTrick&, const CameraTrick&) = default;
};

// The camera channel's trick at `beat`, its kind from the run hash (mod 10:
// 0-3 punch, 4-5 push, 6-8 dolly, 9 arc), for a camera of `fov` degrees.
CameraTrick camera_trick(const ChannelState& camera, float beat, float fov);

struct GridVisibility {
  float grid = 1.0f;
  float second = 0.0f;  // the grid's second look
  friend bool operator==(const GridVisibility&, const GridVisibility&) = default;
};

// The face grid in the plan phrase [start, end) (bars) at `beat`: shown, or
// by a seeded draw per phrase fading out, giving way to its second look or
// joined by it, one beat in and one beat out. The first phrase shows the grid.
GridVisibility grid_visibility(std::uint64_t seed, std::uint32_t start, std::uint32_t end, float beat);

}  // namespace core::fx_channels
