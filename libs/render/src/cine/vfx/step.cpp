// The effect step's frame: timing, smoothed levels, the camera basis, the
// shared draws and lights, and the effect frame record.
#include "render/detail/cine/vfx/step.hpp"

#include <algorithm>
#include <cmath>

#include "core/splitmix.hpp"

namespace render::cine::vfx {

namespace {

// A time step back by more than this is a jump (a seek), not jitter.
constexpr float kJumpBack = 0.25f;

}  // namespace

// Keeps no state: the same seed and n give the same draw, so a caller can repeat any draw by its
// number.
float unit_draw(std::uint64_t seed, std::uint64_t n) {
  return core::unit_float(core::splitmix64(core::rotl32(n) ^ seed));
}

float smooth_level(float level, float target, float dt, float fall) {
  // Rises take about 0.06 s; falls use the caller's rate, already scaled by the time step. Capping
  // the rate at 1 stops an overshoot: from 0 towards 1, a dt of 0.03 gives 0.5 and a dt of 0.1
  // lands on 1.
  const float rate = target > level ? dt / 0.06f : fall;
  return level + std::min(rate, 1.0f) * (target - level);
}

float wrap_phase(float v) {
  // fmod keeps the sign of v, hence the shift: 4100 becomes 4 and -1 becomes 4095.
  const float w = std::fmod(v, 4096.0f);
  return w < 0.0f ? w + 4096.0f : w;
}

float channel_value(std::span<const float> channels, std::size_t element) {
  // An element without a channel value counts as fully on.
  return element < channels.size() ? channels[element] : 1.0f;
}

void add_light(VfxState& state, StepFrame& step, Vec3 position, Vec3 colour, bool rim_only) {
  // A full table drops the light and counts it, leaving the frame's lights as they are.
  if (step.lights >= kCineLights) {
    ++state.lights_dropped;
    return;
  }
  step.frame.lights[step.lights] = {lanes(position, 1.0f), {0.0f, -1.0f, 0.0f, -1.0f}, lanes(colour, -1.0f),
                                    {0.0f, rim_only ? 1.0f : 0.0f, 0.0f, 0.0f}};
  ++step.lights;
  ++state.lights_added;
}

void vfx_frame(VfxState& state, const VfxInputs& in, FrameU& frame) {
  const core::features::MusicFrame& m = in.music;
  // Timing: a jump back returns every emission to idle.
  if (state.previous_time && m.time_s < *state.previous_time - kJumpBack) {
    for (Item& item : state.items) {
      item.run.fired = 0;
      item.run.last_level = 0.0f;
    }
    state.previous_beat = m.beat;
  }
  // The first frame has no previous time and steps by 0. A small step back, such as 0.1 s, also
  // gives 0 and resets nothing.
  const float dt = state.previous_time ? std::max(m.time_s - *state.previous_time, 0.0f) : 0.0f;
  const float db = state.previous_time ? std::max(m.beat - state.previous_beat, 0.0f) : 0.0f;
  state.previous_time = m.time_s;
  state.previous_beat = m.beat;
  // Limits the step after a stall, so that one long frame can't throw the levels and emissions far
  // ahead.
  const float step_dt = std::min(dt, 0.25f);
  state.high = smooth_level(state.high, std::clamp(m.high, 0.0f, 1.0f), step_dt, 4.0f * step_dt);
  const float kick = std::clamp(m.kick, 0.0f, 1.0f);
  state.kick = smooth_level(state.kick, kick * kick, step_dt, step_dt / 0.6f);

  // The camera basis and the world size of a pixel at depth 1.
  using frame::math::cross;
  using frame::math::normalize_or;
  const Vec3 f = normalize_or({frame.fwd[0], frame.fwd[1], frame.fwd[2]}, {0.0f, 0.0f, -1.0f});
  // Looking straight up or down makes the cross product vanish; the x axis then stands in for
  // right.
  const Vec3 right = normalize_or(cross(f, {0.0f, 1.0f, 0.0f}), {1.0f, 0.0f, 0.0f});
  const Vec3 up = cross(right, f);
  const auto& vp = frame.vp_nj;
  // How far clip y moves for one world unit along up. Clip space is 2 high, so with 1080 rows and
  // k = 2 a pixel at depth 1 is 2 / (1080 * 2), about 0.0009.
  const float k = std::abs(up.x * vp.c[0][1] + up.y * vp.c[1][1] + up.z * vp.c[2][1]);
  const float pixel = k > 1e-6f ? 2.0f / (std::max(frame.res[1], 1.0f) * k) : 0.0f;

  state.instances.clear();
  state.draws.clear();
  state.reactions.clear();
  state.lights_added = 0;
  state.lights_dropped = 0;
  // New lights go in after those the frame already counts, with that count clamped to the table's
  // size; the final count is written back below.
  StepFrame step{in,    step_dt, std::min(db, 1.0f), {frame.eye[0], frame.eye[1], frame.eye[2]}, f, right, up,
                 frame, std::min(static_cast<std::uint32_t>(std::max(frame.cnt[0], 0.0f)),
                                 static_cast<std::uint32_t>(kCineLights))};
  emission_instances(state, step);
  // The triggers gathered by the drive before this step last for one frame: cleared any later,
  // they would fire again on the next.
  state.pending.clear();
  orbit_instances(state, step);
  frame.cnt[0] = static_cast<float>(step.lights);

  VFrame& v = state.frame_uniform;
  v.vp = frame.vp_nj;
  v.eye = lanes(step.eye, m.time_s);
  v.right = lanes(right, m.beat);
  v.up = lanes(up, m.bar);
  v.fwd = lanes(f, in.quality);
  v.res = frame.res;
  v.au = {m.kick, m.bass, m.mid, m.high};
  v.env = {state.high, state.kick, pixel, 0.0f};
}

}  // namespace render::cine::vfx
