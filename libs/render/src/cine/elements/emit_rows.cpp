// Emitter rows are rebuilt from the records every frame: nothing of an
// earlier frame is read, so any frame can be drawn alone.
#include "render/detail/cine/elements/emit_rows.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/numeric.hpp"
#include "core/rig.hpp"
#include "core/splitmix.hpp"
#include "core/window.hpp"
#include "core/world_override.hpp"
#include "render/detail/cine/drive/palette.hpp"
#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/frame/react.hpp"

namespace render::cine::elements {
namespace {

using core::scene::Target;
using frame::math::Vec3;
using prep::CineScene;

// Turns each particle system into one row for the frame, using the scene, the music and the vocal
// block. emit_rows gathers the shared values once, then sends mesh systems to mesh_row and clouds
// and emitters to emitter_row, which fill the same row layout. Even the blink follows from the
// time and the system's seed alone.
constexpr std::uint64_t kBlinkSalt = 0x424C4B;  // "BLK"
constexpr float kBlinkBlock = 4.5f;              // seconds, one blink in each
constexpr float kBlinkWindow = 4.2f;             // a block's blink starts within its first 4.2 s
// The latest blink ends at 4.2 + 0.18 = 4.38 s, inside its 4.5 s block, so none is cut off at a
// block's edge.
constexpr float kBlinkLength = 0.18f;
// Goes into the slot where an emitter row has its own mode, so it must differ from those values.
constexpr std::uint32_t kMeshMode = 7;
constexpr std::uint32_t kFlagFace = 1, kFlagBlink = 2, kFlagMorph = 4, kFlagCloud = 8;

// What every row of one frame shares.
struct FrameValues {
  // Borrowed from the caller of emit_rows, so this record must not outlive that call.
  const core::features::MusicFrame& music;
  const VocalBlock& vocal;
  frame::SignalValues signals;
  std::uint64_t blink_key = 0;
  float blink_start = 0.0f;
};

FrameValues frame_values(const core::features::MusicFrame& music, const VocalBlock& vocal) {
  // At 10 s the block is floor(2.22) = 2 and starts at 9 s. Rounding down, not towards zero, gives
  // times before 0 blocks of their own.
  const auto block = base::saturate_cast<std::int64_t>(std::floor(music.time_s / kBlinkBlock));
  return {music, vocal, frame::signal_values(music),
          core::rotl32(static_cast<std::uint64_t>(block)) ^ kBlinkSalt,
          static_cast<float>(block) * kBlinkBlock};
}

// The fourth component is free for the caller: the rows put the push in one colour and the seed in
// the other.
Vec4 colour_at(const CineScene& scene, std::size_t ref, float hue, float w) {
  const Vec3 c = frame::hue_shift(drive::palette_colour(scene, ref), hue);
  return {c.x, c.y, c.z, w};
}

// How far the system is carried along the view's depth this frame.
float depth_shift(const CineScene& scene, const Particles& p, const core::features::MusicFrame& music) {
  // A following system takes the camera's own depth, whatever its kind, and none of the travel
  // below applies.
  if (p.follow) return prep::rig_camera_pose(scene, music.time_s, music.beat, 0.0f).eye.z;
  const core::scene::Camera& camera = prep::camera_rig_of(scene);
  // Otherwise only clouds are carried along, and only under a flying camera.
  if (p.kind != Source::Cloud || camera.mode != core::scene::CameraMode::Fly) return 0.0f;
  const float director =
      scene.world_director ? core::world_director::travel(*scene.world_director, scene.world_director_seed,
                                                          scene.world_roster, scene.forced.world, music.beat)
                                 .distance
                           : 0.0f;
  // Negative because the flight runs towards negative z.
  return -(director + core::rig::fly_travel(camera, music.beat));
}

// Spreads the seven vocal values over two vectors. The eighth place is the caller's: a mesh row
// puts the unbuilt part there, an emitter row 0.
void voice(EmitU& row, const VocalBlock& vocal, float last) {
  row.vo = {vocal[0], vocal[1], vocal[2], vocal[3]};
  row.vo2 = {vocal[4], vocal[5], vocal[6], last};
}

EmitU emitter_row(const CineScene& scene, const Particles& p, const FrameValues& f) {
  const frame::ReactSums sums(p.react, f.signals);
  // Spread stops at 0.05, so a strong negative reaction cannot collapse the system to a point.
  // Scale and glow may reach 0 but never turn negative.
  const float spread = std::fmax(1.0f + sums[Target::Spread], 0.05f);
  const float scale = std::fmax(1.0f + sums[Target::Scale], 0.0f);
  const float glow = std::fmax(1.0f + sums[Target::Glow], 0.0f);
  const float spin = sums[Target::Spin];
  const Vec3 q{p.position[0], p.position[1] + sums[Target::Lift], p.position[2] + depth_shift(scene, p, f.music)};
  const bool lorenz = p.mode == static_cast<std::uint8_t>(core::visuals::EmitterMode::Attractor) && p.attractor == 0;
  EmitU row;
  row.u = {p.mode, p.shape, p.count, p.first};
  row.v = {p.pool_offset, p.pool_length, p.attractor, p.kind == Source::Cloud ? kFlagCloud : 0};
  row.p = {q.x, q.y, q.z, p.radius * spread};
  row.k = {p.speed, p.life, p.curl, p.turbulence};
  row.s = {p.size * scale, p.trail, p.brightness * (lorenz ? 0.3f : 1.0f) * glow, spread};
  row.c1 = colour_at(scene, p.colour, sums[Target::Hue], sums[Target::Push]);
  // The seed's bits are copied, not its value converted, as a float holds only 24 bits of a whole
  // number exactly.
  row.c2 = colour_at(scene, p.colour2, sums[Target::Hue], std::bit_cast<float>(p.seed));
  // A turn about the vertical axis by the spin angle, with the position in the last column.
  row.m.c[0] = {std::cos(spin), 0.0f, -std::sin(spin), 0.0f};
  row.m.c[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  row.m.c[2] = {std::sin(spin), 0.0f, std::cos(spin), 0.0f};
  row.m.c[3] = {q.x, q.y, q.z, 1.0f};
  voice(row, f.vocal, 0.0f);
  return row;
}

// The system's one blink of the current block: sin(πx) over its 0.18 s.
float blink_amount(const Particles& p, const FrameValues& f) {
  const std::uint64_t h = core::splitmix64(core::splitmix64(std::uint64_t{p.seed} ^ f.blink_key));
  // In the block from 9 s, a draw of 0.5 starts the blink at 11.1 s. At 11.19 s x is 0.5 and the
  // lid is fully closed.
  const float start = f.blink_start + core::unit_float(h) * kBlinkWindow;
  const float x = (f.music.time_s - start) / kBlinkLength;
  return x >= 0.0f && x < 1.0f ? std::sin(std::numbers::pi_v<float> * x) : 0.0f;
}

EmitU mesh_row(const CineScene& scene, const Particles& p, const FrameValues& f) {
  const core::visuals::MeshParticles& m = p.mesh;
  const frame::ReactSums sums(m.react, f.signals);
  const float t = f.music.time_s;
  const float scale = m.transform.scale * std::fmax(1.0f + sums[Target::Scale], 0.05f);
  const float spin = m.spin * t + sums[Target::Spin];
  // The right-hand rotation acts first: the mesh gets its own tilt and then spins about the
  // upright axis.
  const auto q = frame::math::axis_angle({0, 1, 0}, spin) * frame::math::from_degrees(m.transform.rotation);
  const Vec3 at = frame::math::vec3(m.transform.position) + Vec3{0.0f, sums[Target::Lift], 0.0f};
  // Without build bars the mesh counts as fully built from the start.
  const float built = m.build_bars > 0.0f ? core::visuals::bar_ramp(f.music.bar, m.build_from, m.build_bars) : 1.0f;
  const float window = m.window ? m.window->factor(t) : 1.0f;

  EmitU row;
  std::uint32_t flags = 0;
  float blink = 0.0f, eye = 0.0f;
  // Face data needs both the scene's face settings and a rig loaded with the mesh; otherwise the
  // face flags stay clear.
  if (m.face && p.rig) {
    flags |= kFlagFace;
    if (m.face->blink) {
      flags |= kFlagBlink;
      blink = blink_amount(p, f);
    }
    eye = p.rig->eye_radius;
    row.f = {m.face->jaw, m.face->lips, m.face->brows, m.face->sway};
    row.l0 = {p.position[0], p.position[1], p.position[2], p.rig->mouth_width};
    row.l1 = {p.rig->mouth[0], p.rig->mouth[1], p.rig->mouth[2], 0.0f};
  }
  if (p.morph) {
    flags |= kFlagMorph;
    // Has to follow the face block, which assigns the whole vector and would reset this component
    // to 0.
    row.l1[3] = core::visuals::bar_ramp(f.music.bar, m.morph_from, m.morph_bars);
  }
  row.u = {kMeshMode, 0, p.count, p.first};
  row.v = {p.pool_offset, p.pool_length, 0, flags};
  row.p = {at.x, at.y, at.z, 1.0f};
  row.k = {1.0f, 1.0f, 0.0f, 0.0f};
  // Points take half the scale reaction: a sum of 1 doubles the mesh but makes its points 1.5
  // times as large. Brightness starts at 0.4 for an unbuilt mesh and reaches 1 when built, while a
  // closed window takes it to 0.
  row.s = {m.size * std::fmax(1.0f + 0.5f * sums[Target::Scale], 0.0f), 0.0f,
           m.brightness * std::fmax(1.0f + sums[Target::Glow], 0.0f) * (0.4f + 0.6f * built) * window, 1.0f};
  row.c1 = colour_at(scene, m.color, sums[Target::Hue], sums[Target::Push]);
  row.c2 = colour_at(scene, m.color2, sums[Target::Hue], std::bit_cast<float>(p.seed));
  row.m = frame::math::compose(at, q, {scale, scale, scale});
  row.g = {m.jitter, m.disperse, blink, eye};
  voice(row, f.vocal, 1.0f - built);
  return row;
}

}  // namespace

void emit_rows(const CineScene& scene, const core::features::MusicFrame& music, const VocalBlock& vocal,
               std::vector<EmitU>& rows) {
  // The caller's vector is reused, and row k always belongs to particle system k.
  rows.clear();
  const FrameValues f = frame_values(music, vocal);
  for (const Particles& p : scene.particle_systems)
    rows.push_back(p.kind == Source::Mesh ? mesh_row(scene, p, f) : emitter_row(scene, p, f));
}

}  // namespace render::cine::elements
