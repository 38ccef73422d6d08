// Element motion and the runway drive of one frame.
#include "render/detail/cine/prep/motion.hpp"

#include <algorithm>
#include <cmath>

#include "core/runway_motion.hpp"
#include "render/detail/frame/react.hpp"

namespace render::cine::prep {
namespace {

using core::fx_channels::Channel;
using core::fx_channels::ChannelState;
using core::scene::Target;
namespace math = frame::math;

// Computes the motion of one frame: an element's placement from its window, reactions and the
// music, and the runway's drive from its effect channels. runway_drive_values resolves the
// channels for the beat and hands them to drive_of_channels, which reduces them to one record of
// gains. No state is kept here between frames.
constexpr float kTwoPi = 6.2831855f;

// The first state of `channel` that is active.
const ChannelState* first_active(std::span<const ChannelState> states, Channel channel) {
  const auto it = std::ranges::find_if(
      states, [channel](const ChannelState& s) { return s.channel == channel && s.level > 0.0f; });
  return it == states.end() ? nullptr : &*it;
}

// The grid channel fades in over the first two bars of its span and out
// over the last two, along a smoothstep.
float grid_ramp(const ChannelState* grid, float beat) {
  if (!grid) return 0.0f;
  const float bars = beat * 0.25f;
  const float up = (bars - static_cast<float>(grid->start)) * 0.5f;
  // With start 8 and end 16, beat 36 is bar 9: up is 0.5, down is 3.5, and the smoothstep of 0.5
  // gives half of h.
  const float down = (static_cast<float>(grid->end) - bars) * 0.5f;
  // An end that is not a number means no fade-out, so the rise alone counts.
  const float r = std::clamp(std::isnan(down) ? up : std::min(up, down), 0.0f, 1.0f);
  const float h = std::min(grid->level * grid->intensity, 1.0f);
  return h * r * r * (3.0f - 2.0f * r);
}

}  // namespace

math::Mat4 element_motion_at(const core::scene::Model& model, const core::features::MusicFrame& music) {
  const float w = model.window ? model.window->factor(music.time_s) : 1.0f;
  const frame::ReactSums sums(model.react, frame::signal_values(music));
  // The angle comes from absolute time rather than from steps added up, so a jump in time lands on
  // the right angle.
  float turn = music.time_s * model.spin + sums[Target::Spin];
  // One full sway takes eight bars.
  if (model.face) turn += std::sin(music.bar * kTwoPi * 0.125f) * model.face->sway;
  const math::Quat rotation =
      math::axis_angle({0.0f, 1.0f, 0.0f}, turn) * math::from_degrees(model.transform.rotation);
  // An element opens at 85 % of its size and collapses to a point outside its window.
  const float shown = w > 0.0f ? 0.85f + 0.15f * w : 0.0f;
  // The floor of 0.05 keeps a strong negative reaction from turning the element inside out.
  const float scale = model.transform.scale * std::max(1.0f + sums[Target::Scale], 0.05f) * shown;
  const auto& p = model.transform.position;
  return math::placement({p[0], p[1] + sums[Target::Lift], p[2]}, rotation, scale);
}

RunwayDrive drive_of_channels(const core::runway::Runway& runway, std::span<const ChannelState> states,
                              const core::features::MusicFrame& music) {
  // Moments and gear below skip this cap and may exceed 1, so their readers must limit them where
  // it matters.
  const auto capped = [&states](Channel channel) { return std::min(core::runway::gain(states, channel), 1.0f); };
  RunwayDrive drive;
  drive.react_drive = runway.react.drive(music);
  if (const ChannelState* camera = first_active(states, Channel::Camera)) drive.camera = *camera;
  drive.moments = core::runway::gain(states, Channel::Moments);
  drive.gear = core::runway::gain(states, Channel::Gear);
  drive.prism = capped(Channel::Prism) * std::clamp(runway.prism, 0.0f, 1.0f);
  drive.glitch = capped(Channel::Glitch);
  drive.space_glitch = capped(Channel::SpaceGlitch);
  drive.hover_fx = capped(Channel::HoverFx);
  drive.grid = grid_ramp(first_active(states, Channel::Grid), music.beat);
  // fmax ignores a single operand that is not a number, where std::max might pass it on.
  drive.low = std::clamp(std::fmax(music.bass, music.sub), 0.0f, 1.0f);
  return drive;
}

RunwayDrive runway_drive_values(const core::runway::Runway& runway, std::uint64_t seed,
                                const core::features::MusicFrame& music, const core::fx_channels::Forced& forced,
                                float damping) {
  return drive_of_channels(runway, core::runway::channels(runway, seed, forced, music.beat, damping), music);
}

}  // namespace render::cine::prep
