#pragma once
// The effect step of a frame: which emissions are live, one instance per
// effect quad (emissions, then the orbit groups), their point lights in the
// frame uniform and the effect frame record. Plain computation over the
// state the scene set built; the passes upload what it leaves.
#include <cstdint>
#include <span>

#include "core/music_frame.hpp"
#include "core/scene.hpp"
#include "render/detail/cine/drive/face_scene.hpp"
#include "render/detail/cine/elements/runs.hpp"
#include "render/detail/cine/records.hpp"
#include "render/detail/cine/vfx/state.hpp"
#include "render/detail/frame/math.hpp"

namespace render::cine::vfx {

using frame::math::Vec3;

// The orbit groups stop adding instances once the table holds this many.
inline constexpr std::size_t kOrbitTableLimit = 256;

// What one frame's effects read besides their own state.
struct VfxInputs {
  const core::features::MusicFrame& music;
  elements::FaceAnchor face;
  drive::VfxLight light;
  std::span<const core::scene::LinearRgb> colours;  // the scene palette of the moment
  const prep::WorldPaletteState& world;
  std::span<const float> channels;  // one value per scene element
  float quality = 1.0f;
};

// What the emissions and the orbit groups share within one frame.
struct StepFrame {
  const VfxInputs& in;
  float dt = 0.0f;  // clamped steps
  float db = 0.0f;
  Vec3 eye, forward, right, up;
  FrameU& frame;
  std::uint32_t lights = 0;  // lights in the frame uniform so far
};

// `v` with `w` as its fourth lane.
inline Vec4 lanes(Vec3 v, float w) { return {v.x, v.y, v.z, w}; }
inline float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// The uniform draw of key `n` under `seed`, in [0, 1).
float unit_draw(std::uint64_t seed, std::uint64_t n);
// A level moved toward `target`: at dt / 0.06 of the gap a second when it
// rises, at `fall` when it falls, never past it.
float smooth_level(float level, float target, float dt, float fall);
// `v` wrapped into [0, 4096).
float wrap_phase(float v);
// The channel value at `element`, 1 past the list.
float channel_value(std::span<const float> channels, std::size_t element);

// Appends a point light to the frame uniform, or counts it as dropped when
// all its slots are taken.
void add_light(VfxState& state, StepFrame& step, Vec3 position, Vec3 colour, bool rim_only);

void emission_instances(VfxState& state, StepFrame& step);
void orbit_instances(VfxState& state, StepFrame& step);

// The whole step: timing and smoothed levels, the camera basis, the
// emissions and orbit groups, the light count and `VFrame`.
void vfx_frame(VfxState& state, const VfxInputs& in, FrameU& frame);

}  // namespace render::cine::vfx
