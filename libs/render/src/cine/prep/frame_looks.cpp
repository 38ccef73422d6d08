// The sky, fog, floor and post parts of the frame uniform.
#include <algorithm>
#include <cmath>

#include "core/fx_palette.hpp"
#include "core/rig.hpp"
#include "render/detail/cine/prep/camera_pose.hpp"
#include "render/detail/cine/prep/frame_parts.hpp"
#include "render/detail/cine/prep/helpers.hpp"
#include "render/detail/cine/prep/scene_palette.hpp"
#include "render/detail/frame/react.hpp"

namespace render::cine::prep {
namespace {

using core::scene::Target;
using frame::ReactSums;
using frame::hue_shift;

using frame::math::with_w;

// Fills the background, sky, fog, floor and post values of the frame, each from its scene part or
// from a fallback when that part is absent. Reaction sums computed from the music signals shift
// hues and scale or offset the values. write_looks fixes the order: background first because the
// fog fallback copies it, then the sky, whose kind and intensity a runway may replace, then fog
// and floor with the runway's gains, and post last.
void write_sky(FrameU& frame, const CineScene& scene, const frame::SignalValues& signals) {
  const std::size_t n = scene.palette.size();
  if (!scene.sky) {
    frame.sky = {0.0f, 0.6f, 1.0f, 0.0f};
    frame.sky1 = with_w(frame::palette_color(scene.palette, 1), 0.0f);
    // Past the palette's end (an empty palette included) the colour is white.
    frame.sky2 = with_w(frame::palette_color(scene.palette, n == 0 ? 0 : std::min<std::size_t>(n - 1, 2)), 0.0f);
    return;
  }
  const core::visuals::Sky& sky = *scene.sky;
  const ReactSums sums(sky.react, signals);
  const float hue = sums[Target::Hue];
  frame.sky = {static_cast<float>(sky.kind), sky.intensity, sky.speed, sums[Target::Glow]};
  frame.sky1 = with_w(hue_shift(resolve_colour(scene, sky.color), hue), 0.0f);
  frame.sky2 = with_w(hue_shift(resolve_colour(scene, sky.color2), hue), 0.0f);
  if (sky.reflect > 0.0f) {
    // Reflection colours are palette indices, held to the last entry so that a short palette
    // repeats its final colour.
    const std::size_t last = n == 0 ? 0 : n - 1;
    frame.env[0] = sky.reflect;
    frame.env[1] = std::clamp(sky.reflect_skin, 0.0f, 1.0f);
    frame.env1 = with_w(hue_shift(resolve_colour(scene, std::min(sky.reflect_colors[0], last)), hue), 0.0f);
    frame.env2 = with_w(hue_shift(resolve_colour(scene, std::min(sky.reflect_colors[1], last)), hue), 0.0f);
  }
}

// Yields the sky kind and its intensity. Black has intensity 0 whatever the runway asks for, and a
// value outside the enumeration is treated the same way.
std::array<float, 2> preset_sky(core::runway::SkyPreset preset, float intensity) {
  switch (preset) {
    case core::runway::SkyPreset::Black:
      return {5.0f, 0.0f};
    case core::runway::SkyPreset::Stars:
      return {4.0f, intensity};
    case core::runway::SkyPreset::Nebula:
      return {3.0f, intensity};
    case core::runway::SkyPreset::Gradient:
      return {0.0f, intensity};
    case core::runway::SkyPreset::Aurora:
      return {2.0f, intensity};
  }
  return {5.0f, 0.0f};
}

void write_fog(FrameU& frame, const CineScene& scene, const frame::SignalValues& signals, float kf) {
  if (!scene.fog_volume) {
    // Relies on write_looks having set the background already.
    frame.fogc = {frame.bg[0], frame.bg[1], frame.bg[2], 0.0f};
    return;
  }
  const core::visuals::FogVolume& fog = *scene.fog_volume;
  const ReactSums sums(fog.react, signals);
  // The reaction factor stops at 0, so a strongly negative sum clears the fog instead of making
  // its density negative.
  frame.fog = {fog.density * std::max(1.0f + sums[Target::Scale] + sums[Target::Spread], 0.0f) * kf, fog.height,
               std::clamp(fog.anisotropy, -0.95f, 0.95f), fog.noise};
  frame.fog2 = {fog.drift, sums[Target::Glow], 1.0f, 0.0f};
  const Vec3 c = resolve_colour(scene, fog.color);
  // Scales the colour so its largest channel is 0.5, lifts it by 0.5 grey and dims it. (2, 1, 0)
  // becomes (1, 0.75, 0.5) and then (0.6, 0.45, 0.3) before the hue shift; the 0.001 minimum
  // avoids dividing by zero for black.
  const float m = std::max({c.x, c.y, c.z, 0.001f});
  frame.fogc = with_w(hue_shift((Vec3{0.5f, 0.5f, 0.5f} + c * (0.5f / m)) * 0.6f, sums[Target::Hue]), 0.0f);
  if (fog.volume) {
    const core::visuals::FogCylinder& v = *fog.volume;
    frame.fogv = {v.base[0], v.base[1], v.base[2], std::max(v.radius, 0.001f)};
    frame.fogv2 = {std::max(v.height, 0.001f), std::max(v.outside, 0.0f), std::clamp(v.soft, 0.0f, 1.0f), 1.0f};
  }
}

// `x` within 0..1, NaN as 0.
float unit(float x) { return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f); }

void write_floor(FrameU& frame, const CineScene& scene, const frame::SignalValues& signals, float kl) {
  if (!scene.floor) {
    // With no floor the height is put far below at -10000 with zero reflection, and the other
    // floor values are not written.
    frame.flr = {-10000.0f, 1.0f, 0.0f, 0.0f};
    return;
  }
  const core::visuals::Floor& floor = *scene.floor;
  const ReactSums sums(floor.react, signals);
  const float lift = sums[Target::Lift];
  // The lift reaches the frame twice: added to the ripple here and on its own in flr2.
  frame.flr = {floor.height, std::clamp(floor.roughness, 0.02f, 1.0f), floor.reflect, floor.ripple + lift};
  frame.flr2 = {floor.grid * (1.0f + sums[Target::Glow]), kl, lift, 0.0f};
  frame.flrc = with_w(hue_shift(resolve_colour(scene, floor.color), sums[Target::Hue]), 0.0f);
  frame.flr3 = {std::max(floor.lane, 0.0f), std::max(floor.line, 0.0f), std::clamp(floor.tint, 0.0f, 1.0f),
                std::max(floor.tile, 0.1f)};
  frame.pd[1] = unit(floor.patch);
  frame.pd[2] = unit(floor.grime);
  frame.pd[3] = unit(floor.cracks);
}

void write_post(FrameU& frame, const CineScene& scene, const core::features::MusicFrame& music, bool taa) {
  const core::scene::Post& post = scene.post;
  const std::optional<core::rig::ShotPose> shot = running_shot(scene, music.beat);
  // With no running shot the factor is 1, leaving the post exposure as it is.
  const float exposure = shot ? std::max(shot->exposure, 0.0f) : 1.0f;
  const bool aces = post.tonemap == core::scene::Tonemap::Aces;
  frame.pa = {post.bloom, post.chroma, post.vignette, post.grain};
  frame.pb = {post.exposure * exposure, post.flash * music.kick + scene.flash_boost, aces ? 1.0f : 0.0f,
              taa ? 1.0f : 0.0f};
  const float sat = std::clamp(post.saturation, 0.0f, 3.0f);
  frame.env[3] = sat * 1.35f;
  // Saturation takes effect here under Aces alone, with a neutral 1 otherwise; env[3] carries the
  // scaled value under either tonemap.
  frame.pe = {aces ? sat : 1.0f, std::clamp(post.contrast, 0.25f, 3.0f), 0.0f, 0.0f};
  const float spread = std::clamp(post.bloom_spread, 0.0f, 1.0f);
  // Above 0.6 the spread grows at 0.4 of its rate, so 1.0 becomes 0.76, with no jump at the joint.
  frame.pd[0] = spread <= 0.6f ? spread : 0.6f + 0.4f * (spread - 0.6f);
  // Takes over the fourth component that write_camera set to 0, so it must run after it.
  frame.fwd[3] = std::max(post.dof_glitch, 0.0f);
}

}  // namespace

// `runway.skies` must not be empty, since its size is the divisor of the modulo; write_looks
// checks this before calling. With palettes disabled, or no palette moment at this beat, the first
// sky is used.
std::array<float, 2> runway_sky(const core::runway::Runway& runway, std::uint64_t scene_seed,
                                std::uint64_t palette_seed, float beat) {
  core::fx_channels::PaletteBlend moment{.from = 0, .to = 0, .blend = 0.0f};
  if (runway.palettes.enabled) {
    const std::uint64_t key = rotation_key(kRunwayPaletteSalt ^ palette_seed, scene_seed);
    moment = core::fx_channels::palette_at(runway.palettes, key, beat).value_or(moment);
  }
  const std::size_t m = runway.skies.size();
  const std::array<float, 2> a = preset_sky(runway.skies[moment.from % m], runway.sky_intensity);
  const std::array<float, 2> b = preset_sky(runway.skies[moment.to % m], runway.sky_intensity);
  // Two equal skies skip the crossfade, which would otherwise dip to black between identical
  // looks.
  if (moment.from == moment.to || a == b) return a;
  const float t = moment.blend;
  // The old sky fades out over the first half and the new one fades in over the second. With
  // intensity 1, t = 0.25 shows the old at 0.5 and t = 0.75 the new at 0.5, so the kind switches
  // while the intensity is 0.
  return t < 0.5f ? std::array{a[0], a[1] * (1.0f - 2.0f * t)} : std::array{b[0], b[1] * (2.0f * t - 1.0f)};
}

void write_looks(FrameU& frame, const CineScene& scene, const core::features::MusicFrame& music, bool taa) {
  const frame::SignalValues signals = frame::signal_values(music);
  frame.bg = with_w(resolve_colour(scene, 0), std::max(camera_rig_of(scene).focus_band, 0.0f));
  write_sky(frame, scene, signals);
  float kf = 1.0f;
  float kl = 1.0f;
  if (scene.runway) {
    if (!scene.runway->skies.empty()) {
      const auto [kind, intensity] = runway_sky(*scene.runway, scene.scene_seed, scene.runway_palette_seed, music.beat);
      // Replaces two components; the speed and glow from write_sky stay, which is why this comes
      // after it.
      frame.sky[0] = kind;
      frame.sky[1] = intensity;
    }
    const std::array<float, 8> drive = scene.runway->react.drive(music);
    kl = 1.0f + drive[1];  // kick_line
    kf = 1.0f + drive[3];  // bass_fog
  }
  write_fog(frame, scene, signals, kf);
  write_floor(frame, scene, signals, kl);
  write_post(frame, scene, music, taa);
}

}  // namespace render::cine::prep
