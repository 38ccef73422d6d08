#pragma once
// The two per-frame evaluators every preparation step shares: where a scene
// model stands this frame, and what the runway's music and effect channels
// drive.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/fx_forced.hpp"
#include "core/fx_states.hpp"
#include "core/model.hpp"
#include "core/music_frame.hpp"
#include "core/runway.hpp"
#include "render/detail/frame/math.hpp"

namespace render::cine::prep {

// The model's matrix (column-major, T · R · S) at the music frame's time:
// its placement, the scale, spin and lift reactions, its spin over time, the
// 8-bar sway of a model with a face look, and its window. Allocates nothing.
frame::math::Mat4 element_motion_at(const core::scene::Model& model, const core::features::MusicFrame& music);

// The runway's drive of one frame.
struct RunwayDrive {
  std::array<float, 8> react_drive{};  // in the order of the runway's reaction gains
  std::optional<core::fx_channels::ChannelState> camera;  // the first active camera channel
  float moments = 0.0f;       // 0 .. 1.5
  float gear = 0.0f;          // 0 .. 1.5
  float prism = 0.0f;         // 0 .. 1
  float glitch = 0.0f;        // 0 .. 1
  float space_glitch = 0.0f;  // 0 .. 1
  float hover_fx = 0.0f;      // 0 .. 1
  float grid = 0.0f;          // the grid channel's ramp over its span, 0 .. 1
  float low = 0.0f;           // the louder of bass and sub
  friend bool operator==(const RunwayDrive&, const RunwayDrive&) = default;
};

// The drive of `runway` in `music` given the runway's channel states of the
// frame.
RunwayDrive drive_of_channels(const core::runway::Runway& runway, std::span<const core::fx_channels::ChannelState> states,
                              const core::features::MusicFrame& music);

// The drive of `runway` in `music`: its channels keyed from `seed`, with the
// director's `forced` entries and the `damping` amount, at the frame's beat.
// The channel list is its only allocation.
RunwayDrive runway_drive_values(const core::runway::Runway& runway, std::uint64_t seed,
                                const core::features::MusicFrame& music, const core::fx_channels::Forced& forced,
                                float damping);

}  // namespace render::cine::prep
