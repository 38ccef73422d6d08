// The orbit groups of the effect step: every member recomputed from the
// group seed, its index and the clocks, so one frame time always gives one
// picture; only the smoothed levels and the two phases carry over.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/band.hpp"
#include "core/splitmix.hpp"
#include "render/detail/cine/drive/palette.hpp"
#include "render/detail/cine/resources.hpp"
#include "render/detail/cine/vfx/step.hpp"

namespace render::cine::vfx {

namespace {

using core::vfx::OrbitKind;
using frame::math::cross;
using frame::math::dot;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr std::uint32_t kMostMembers = 48;


bool is_fluid(OrbitKind kind) {
  return kind == OrbitKind::Swirl || kind == OrbitKind::Leak || kind == OrbitKind::Cloud;
}

// The member kind of member `k`.
OrbitKind member_kind(const OrbitRun& group, std::uint64_t k) {
  const auto& kinds = group.record.kinds;
  return kinds[core::splitmix64(core::rotl32(k + 999) ^ group.seed) % kinds.size()];
}

// `c` turned about the grey axis by `turns` whole turns, never below 0.
Vec3 hue_turn(Vec3 c, float turns) {
  const float angle = kTwoPi * turns;
  const float g = 1.0f / std::sqrt(3.0f);
  const Vec3 axis{g, g, g};
  const Vec3 r = c * std::cos(angle) + cross(axis, c) * std::sin(angle) + axis * (dot(axis, c) * (1.0f - std::cos(angle)));
  return {std::max(r.x, 0.0f), std::max(r.y, 0.0f), std::max(r.z, 0.0f)};
}

// The quad's size factor around the member: wider for the soft fluids.
float quad_factor(OrbitKind kind) {
  switch (kind) {
    case OrbitKind::Swirl:
    case OrbitKind::Cloud: return 1.5f;
    case OrbitKind::Leak: return 1.0f;
    default: return 1.15f;
  }
}

}  // namespace

void orbit_instances(VfxState& state, StepFrame& step) {
  const core::features::MusicFrame& m = step.in.music;
  const drive::VfxLight& light = step.in.light;
  const float v = clamp01(light.palette_value);
  const float flare = clamp01(light.flare);
  const float weight = clamp01(light.flare_mode);
  const float g9 = clamp01(light.particles);
  const float g8 = light.orbit;
  const float high = state.high;
  const float kick = state.kick;
  const elements::FaceAnchor& face = step.in.face;
  const std::size_t before = state.instances.size();

  for (OrbitRun& group : state.orbit_runs) {
    const core::vfx::Orbit& o = group.record;
    const float r = channel_value(step.in.channels, group.element);
    const std::array<core::visuals::Band, 3> bands{o.glitch_band, o.hue_band, o.flow_band};
    for (std::size_t b = 0; b < bands.size(); ++b) {
      group.levels[b] = smooth_level(group.levels[b], core::visuals::level(bands[b], m), step.dt, 4.0f * step.dt);
    }
    const float flow = 0.25f + 0.75f * clamp01(group.levels[2]);
    group.phases[0] = wrap_phase(group.phases[0] + flow * o.tumble * 0.0625f * step.db);
    group.phases[1] = wrap_phase(group.phases[1] + flow * 0.25f * step.db);
    const float hue = group.levels[1] * o.hue;

    const std::uint32_t members = std::min(o.count, kMostMembers);
    if (members == 0 || o.kinds.empty()) continue;
    std::uint32_t fluids = 0;
    for (std::uint32_t k = 0; k < members; ++k) fluids += is_fluid(member_kind(group, k)) ? 1 : 0;
    const float fluid_gain = std::min(10.0f / static_cast<float>(std::max(fluids, 1u)), 1.0f) * g9;
    const auto solids_shown = static_cast<std::uint32_t>(std::ceil(static_cast<float>(o.count) * weight));
    const auto u = [&](std::uint64_t key) { return unit_draw(group.seed, key); };

    for (std::uint32_t k = 0; k < members && state.instances.size() < kOrbitTableLimit; ++k) {
      const OrbitKind kind = member_kind(group, k);
      const bool fluid = is_fluid(kind);
      const float gain = (fluid ? fluid_gain : g8) * r;
      if (gain <= 0.0f || (!fluid && k >= solids_shown)) continue;
      const std::uint64_t q = 64ull * k + 7;
      const std::uint64_t j = static_cast<std::uint64_t>(64 * static_cast<std::int64_t>(std::floor(m.beat))) + 10 +
                              1984ull * k;

      const float y = 1.2f * u(q - 6) - 0.3f;
      const float theta = kTwoPi * (o.drift * m.beat / 64.0f + u(q - 7));
      const float reach = (o.radius[0] + u(q - 5) * (o.radius[1] - o.radius[0])) * face.size;
      const float bob = 0.12f * face.size * std::sin(kTwoPi * (u(q - 4) + m.beat / 8.0f));
      const float flat = std::sqrt(std::max(1.0f - y * y, 0.0f));
      Vec3 p = face.centre + Vec3{reach * flat * std::sin(theta), reach * y + bob, reach * flat * std::cos(theta)};
      const VisualSubject subject{face.centre, face.nose, face.size};
      float size = o.size[0] + u(q - 3) * (o.size[1] - o.size[0]);
      visual_frame_params(p, subject, step.eye, size, o.clear);
      if (o.pulse) {
        size *= o.pulse->at(group.seed, k, m);
        visual_frame_params(p, subject, step.eye, size, o.clear);
      }
      const float jitter = kick * flare;
      if (jitter > 0.0f) {
        p = p + Vec3{u(j - 2) - 0.5f, u(j - 1) - 0.5f, u(j) - 0.5f} * (jitter * 0.6f * size);
      }

      const float t = u(q - 2);
      const Vec3 first = drive::palette_colour(step.in.colours, step.in.world, o.color);
      const Vec3 second = drive::palette_colour(step.in.colours, step.in.world, o.color2);
      Vec3 colour1 = first * (1.0f - t) + second * t;
      Vec3 colour2 = second * (1.0f - t) + first * t;
      if (hue != 0.0f) {
        colour1 = hue_turn(colour1, hue);
        colour2 = hue_turn(colour2, hue);
      }

      const auto index = static_cast<std::uint8_t>(kind);
      const float instance_kind = index <= 5 ? 10.0f + static_cast<float>(index) : 16.0f;
      VfxInst inst;
      inst.pos = lanes(p, size);
      inst.col = lanes(colour1, gain * o.intensity * (kind == OrbitKind::Leak ? kick : 1.0f));
      inst.col2 = lanes(colour2, 1.0f);
      inst.a = {instance_kind, static_cast<float>(core::splitmix64(core::rotl32(k) ^ group.seed) % 997),
                o.glitch * group.levels[0] + (0.5f * kick + 0.7f * high) * flare,
                kTwoPi * ((u(q) - 0.5f) * m.beat / 32.0f + u(q - 1))};
      inst.b = {group.phases[0], group.phases[1], high, group.levels[0]};
      inst.c = {clamp01(o.neon), 0.0f, kick, 0.02f};
      inst.d = {1.0f, (2.5f * flare * kick + 1.0f) * o.refract * (0.6f * v + 1.0f),
                clamp01(o.dispersion + high * flare + v), quad_factor(kind) * (0.3f * flare * kick + 1.0f)};
      state.instances.push_back(inst);
    }
  }
  if (state.instances.size() > before) {
    state.draws.push_back({false, 0, static_cast<std::uint32_t>(before),
                           static_cast<std::uint32_t>(state.instances.size() - before)});
  }
}

}  // namespace render::cine::vfx
