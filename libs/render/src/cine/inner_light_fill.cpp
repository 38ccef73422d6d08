// The inner light of a frame: the burst, the smoothed rays level, the
// colour held through a burst, and the uniform the four passes read.
#include <algorithm>
#include <cmath>

#include "render/detail/cine/drive/palette.hpp"
#include "render/detail/cine/frame_fills.hpp"

namespace render::cine {
namespace {

using Rgb = std::array<float, 3>;

Rgb colour_of(const prep::CineScene& scene, std::uint64_t ref) {
  // The reference is capped before the cast, so a huge 64-bit value can't wrap to a small index
  // where std::size_t is narrower.
  const frame::math::Vec3 c = drive::palette_colour(scene, static_cast<std::size_t>(std::min<std::uint64_t>(ref, 1u << 20)));
  return {c.x, c.y, c.z};
}

Rgb mix(const Rgb& a, const Rgb& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// A dark colour is lifted and a bright one lowered toward a luma of 0.3,
// by at most 5 and at least 0.2.
Rgb normalised(Rgb c) {
  const float y = 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2];
  // Near black is left alone, as the division would blow up. A luma of 0.05 asks for a factor of
  // 6, gets 5 and ends at 0.25.
  if (y > 0.0001f) {
    const float k = std::clamp(0.3f / y, 0.2f, 5.0f);
    for (float& v : c) v *= k;
  }
  return c;
}

// The cap comes before the factor: at a full burst f is 0.15, so a value of 1 becomes 0.998 *
// 0.15, about 0.15.
float shade_keep(float v, float f) { return std::min(std::max(v, 0.0f), 0.998f) * f; }

}  // namespace

std::optional<std::size_t> face_row(std::span<const ElemU> rows) {
  const auto it = std::ranges::find_if(rows, [](const ElemU& e) { return e.a[0] == 8.0f && e.a[1] == 1.0f; });
  if (it == rows.end()) return std::nullopt;
  return static_cast<std::size_t>(it - rows.begin());
}

std::optional<InnerLightFrame> inner_light_frame(InnerLightState& light, std::span<ElemU> rows,
                                                 const prep::CineScene& scene,
                                                 const core::features::MusicFrame& music, const InnerInputs& in) {
  if (!light.settings || !(light.settings->intensity > 0.0f)) return std::nullopt;
  const core::inner::InnerRays& rays = *light.settings;

  // A step back in time counts as no step: the level and the ramp stay.
  const float d = std::max(music.time_s - light.previous_time, 0.0f);
  light.previous_time = music.time_s;
  const float burst = light.ramp.step(d);
  const float target = rays.level(music);
  const float tau = target > light.rays_level ? 0.05f : 0.3f;
  // The level closes in on its target exponentially, fast up and slow down: a step of 0.016 s
  // covers about 27% of a rise but 5% of a fall. A zero step changes nothing.
  light.rays_level += (1.0f - std::exp(-d / tau)) * (target - light.rays_level);

  InnerLightFrame out;
  InnerU& u = out.record;
  const std::optional<std::size_t> k = face_row(rows);
  // The ramp and the level have already moved on, so they stay in time through frames without a
  // face row; such a frame returns its default record.
  if (!k) return out;
  ElemU& face = rows[*k];
  if (burst > 0.0f) {
    const float f = 1.0f - 0.85f * std::min(burst, 1.0f);
    face.b[3] = shade_keep(face.b[3], f);
    face.dk[2] = shade_keep(face.dk[2], f);
  }
  face.n[2] = 1.0f;

  const core::inner::ColorStep step = rays.color_at(music.beat);
  const Rgb c = mix(colour_of(scene, step.from), colour_of(scene, step.to), step.mix);
  // Outside a burst the held colour follows the current one. Once a burst starts it stays, and the
  // line below fades toward it, with the blend's input reaching 1 at a burst of 0.25.
  if (burst <= 0.0f || !light.held) light.held = c;
  const Rgb colour = normalised(mix(c, *light.held, core::inner::smooth(4.0f * burst)));

  // The leak lets light out without a burst: leak 0.2, intensity 1 and level 0.5 give a gain of
  // 0.1. The flood adds only in proportion to the burst.
  const float gain = (std::max(burst, std::min(in.leak, 1.0f)) + std::max(rays.burst_flood, 0.0f) * burst) *
                     std::max(rays.intensity, 0.0f) * light.rays_level;
  const std::uint32_t wanted = rays.samples < 5 ? 4u : rays.samples;
  // The cap of 64 applies before the quality and the floor of 4 after it: 100 samples at quality
  // 0.5 become 32.
  const float samples = std::max(std::round(static_cast<float>(std::min(wanted, 64u)) * in.quality), 4.0f);
  const float dust_gain = rays.dust_count != 0 ? std::max(rays.dust, 0.0f) * in.dust : 0.0f;
  // A step of 1/60 s gives about 0.13. No step, a step back in time or one of 0.25 s and more
  // gives 1.
  const float blend = d > 0.0f && d < 0.25f ? 1.0f - std::exp(-d / 0.12f) : 1.0f;
  const float inner_radius = std::max(rays.dust_radius[0], 0.0f);
  // std::max keeps its first argument when the other is not a number.
  const float outer_radius = std::max(rays.dust_radius[1], rays.dust_radius[0]);
  const std::uint32_t dust = std::min(rays.dust_count, 4096u);
  const auto w = static_cast<float>(in.width), h = static_cast<float>(in.height);

  u.c = {rays.origin[0], rays.origin[1] + face.e[1], rays.origin[2], static_cast<float>(*k)};
  u.col = {colour[0] * gain, colour[1] * gain, colour[2] * gain, burst};
  u.p = {std::clamp(rays.decay, 0.5f, 1.0f), samples, std::clamp(rays.reach, 0.05f, 1.0f),
         rays.falloff > 0.02f ? rays.falloff : 0.02f};
  u.q = {std::clamp(rays.streaks, 0.0f, 1.0f), std::max(rays.core, 0.0f), dust_gain, std::max(rays.dust_size, 0.5f)};
  u.r = {inner_radius, outer_radius, static_cast<float>(dust), music.beat};
  u.s = {w, h, static_cast<float>(std::max(in.width / 2, 1u)), static_cast<float>(std::max(in.height / 2, 1u))};
  u.t = {blend, 0.0f, 0.0f, 0.0f};
  out.dust = dust;
  out.dust_gain = dust_gain;
  return out;
}

}  // namespace render::cine
