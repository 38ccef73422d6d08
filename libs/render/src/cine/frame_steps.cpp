// The GPU-free decisions of the cinematic frame.
#include "render/detail/cine/frame_steps.hpp"

#include <algorithm>
#include <cmath>

#include "render/frame_timing.hpp"

namespace render::cine {

InternalSize internal_size(std::uint32_t width, std::uint32_t height, std::uint32_t requested_scale) {
  const std::uint32_t d = std::max(width, 1u);
  const std::uint32_t q = std::max(3840u / d, 1u);
  const std::uint32_t s = requested_scale == 0 ? 1 : std::min(requested_scale, q);
  return {width * s, height * s, s};
}

float frame_step_seconds(std::optional<Clock::time_point> previous, Clock::time_point now) {
  if (!previous) return 0.0f;
  const float seconds = std::chrono::duration<float>(now - *previous).count();
  return std::clamp(seconds, 0.0f, 0.25f);
}

bool camera_history_holds(std::optional<float> previous_time, float time) {
  if (!previous_time) return true;
  return !(time < *previous_time) && !(time > *previous_time + 0.25f);
}

std::array<std::uint32_t, 3> splat_workgroups(std::uint64_t n) {
  const std::uint64_t groups = (n + 255) / 256;
  const std::uint64_t x = n >= 16'776'705 ? 65535 : std::min<std::uint64_t>(groups, 65535);
  const std::uint64_t y = (groups + x - 1) / x;
  return {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(std::min<std::uint64_t>(y, 65535)), 1};
}

WireGlow wire_glow_of(std::span<const float> caged_glows, std::uint32_t internal_height) {
  // About a ninetieth of the glow's height: a soft halo a streamer sees at
  // any output size, not a blur that washes the face out.
  constexpr float kRadiusShare = 1.0f / 90.0f;
  float strength = 0.0f;
  // fmax drops a NaN glow instead of passing it on.
  for (const float glow : caged_glows) strength = std::fmax(strength, glow);
  if (!(strength > 0.0f)) return {};
  const float half_height = static_cast<float>(internal_height / 2);
  return {strength, std::max(half_height * kRadiusShare, 1.0f)};
}

bool glow_drawn(const PassConditions& c) { return c.wire_glow > 0.0f && c.wires.n > 0; }

bool wires_late(const PassConditions& c) {
  return c.aperture > 0.0f && c.wires.a > 0 && c.model_draws && c.model_groups;
}

namespace {

constexpr std::string_view timed_name(TimingSlot slot) { return kPassNames[static_cast<std::size_t>(slot)]; }
static_assert(timed_name(TimingSlot::Shadow) == "shadow" && timed_name(TimingSlot::Geometry) == "geometry" &&
              timed_name(TimingSlot::Splat) == "splat" && timed_name(TimingSlot::Resolve) == "resolve" &&
              timed_name(TimingSlot::Fog) == "fog" && timed_name(TimingSlot::Compose) == "compose" &&
              timed_name(TimingSlot::Taa) == "taa" && timed_name(TimingSlot::Dof) == "dof" &&
              timed_name(TimingSlot::MotionBlur) == "mblur" && timed_name(TimingSlot::Bloom) == "bloom" &&
              timed_name(TimingSlot::Tonemap) == "tonemap" && timed_name(TimingSlot::Skin) == "skin" &&
              timed_name(TimingSlot::Vfx) == "vfx" && timed_name(TimingSlot::Inner) == "inner");

PlannedAttachment image(std::uint32_t k, Load load = Load::Clear) { return {Target::Image, k, load}; }
PlannedAttachment named(Target target, Load load = Load::Clear) { return {target, 0, load}; }

struct Planner {
  PassPlan plan;

  PlannedPass& add(PassId id, std::string_view label, std::vector<PlannedAttachment> colour) {
    plan.passes.push_back({id, label, std::move(colour), std::nullopt, std::nullopt});
    return plan.passes.back();
  }
  PlannedPass& timed(PassId id, std::string_view label, std::vector<PlannedAttachment> colour, TimingSlot slot,
                     bool begin = true, bool end = true) {
    PlannedPass& pass = add(id, label, std::move(colour));
    pass.timing = slot;
    pass.timing_begin = begin;
    pass.timing_end = end;
    return pass;
  }
  void vfx(PassId id, std::optional<std::uint32_t> result) {
    timed(id, "vfx", {}, TimingSlot::Vfx);
    if (result) plan.current = *result;
  }
};

}  // namespace

PassPlan plan_passes(const PassConditions& c) {
  Planner p;
  if (c.shadow_light) {
    p.timed(PassId::Shadow, "cine shadow", {}, TimingSlot::Shadow).depth = named(Target::Shadow);
  }
  // The skin samples the glow target on every frame: without a glow the pass
  // only clears it, so the skin never reads memory no pass wrote or an
  // earlier frame's glow.
  p.add(PassId::WireGlow, "cine wire glow", {named(Target::Glow)});
  if (glow_drawn(c)) {
    p.add(PassId::GlowBlurH, "cine glow blur", {named(Target::GlowB)});
    p.add(PassId::GlowBlurV, "cine glow blur", {named(Target::Glow)});
  }
  const bool cut_front = !c.cut_front_off && c.model_draws && c.model_groups;
  if (cut_front) {
    p.add(PassId::CutFront, "cine cut front", {image(0)}).depth = named(Target::Depth);
  }
  const Load geometry_load = cut_front ? Load::Load : Load::Clear;
  p.timed(PassId::Geometry, "cine geometry", {image(0, geometry_load)}, TimingSlot::Geometry).depth =
      named(Target::Depth, geometry_load);
  if (c.particles > 0) p.timed(PassId::Splat, "cine splat", {}, TimingSlot::Splat);
  if (c.text_layer) p.add(PassId::TextParticles, "text particles", {});
  if (c.dancers) p.add(PassId::Dancers, "dancers", {});
  p.timed(PassId::Resolve, "cine resolve", {image(0, Load::Load), named(Target::LinearDepth)}, TimingSlot::Resolve);
  p.timed(PassId::Fog, "fog", {named(Target::Fog)}, TimingSlot::Fog, true, false);
  p.add(PassId::FogBlurH, "fog blur h", {named(Target::FogB)});
  p.timed(PassId::FogBlurV, "fog blur v", {named(Target::Fog)}, TimingSlot::Fog, false, true);
  p.timed(PassId::Compose, "compose", {image(1)}, TimingSlot::Compose);
  const std::uint32_t h = c.history & 1u;
  p.timed(PassId::Taa, "taa", {image(2 + h)}, TimingSlot::Taa);
  p.plan.current = 2 + h;
  const bool aperture = c.aperture > 0.0f;
  if (aperture) {
    p.add(PassId::DofSeed, "dof seed", {named(Target::VfxDepth)});
    p.vfx(PassId::VfxEarly, c.vfx_result);
    const std::uint32_t target = p.plan.current == 0 ? 1 : 0;
    p.timed(PassId::Dof, "dof", {image(target)}, TimingSlot::Dof);
    p.plan.current = target;
  }
  if (wires_late(c)) {
    p.add(PassId::WireLate, "cine wire late", {image(p.plan.current, Load::Load)}).depth =
        named(Target::Depth, Load::Load);
  }
  if (c.motion_blur > 0.0f) {
    const std::uint32_t target = p.plan.current == 0 ? 1 : 0;
    p.timed(PassId::MotionBlur, "mblur", {image(target)}, TimingSlot::MotionBlur);
    p.plan.current = target;
  }
  if (!aperture) p.vfx(PassId::VfxLate, c.vfx_result);
  if (c.inner_light) {
    const std::uint32_t target = p.plan.current != 0 ? 0 : 1;
    p.timed(PassId::InnerOpen, "inner light", {named(Target::InnerOpen, Load::Transparent)}, TimingSlot::Inner, true,
            false);
    p.add(PassId::InnerShaft, "inner light", {{Target::InnerShaft, c.shaft & 1u, Load::Transparent}});
    p.add(PassId::InnerComp, "inner light", {image(target, Load::Transparent)});
    p.timed(PassId::InnerDust, "inner light", {image(target, Load::Load)}, TimingSlot::Inner, false, true);
    p.plan.current = target;
  }
  const std::size_t levels = std::max<std::size_t>(c.bloom_levels, 1);
  p.timed(PassId::Prefilter, "prefilter", {{Target::Bloom, 0, Load::Clear}}, TimingSlot::Bloom, true, levels == 1);
  for (std::uint32_t k = 1; k < levels; ++k) p.add(PassId::Down, "down", {{Target::Bloom, k, Load::Clear}}).level = k;
  for (auto k = static_cast<std::uint32_t>(levels - 1); k >= 1; --k) {
    const PlannedAttachment below{Target::Bloom, k - 1, Load::Load};
    PlannedPass& up = k == 1 ? p.timed(PassId::Up, "up", {below}, TimingSlot::Bloom, false, true)
                             : p.add(PassId::Up, "up", {below});
    up.level = k;
  }
  p.timed(PassId::Tonemap, "tonemap", {named(Target::Output)}, TimingSlot::Tonemap);
  return std::move(p.plan);
}

}  // namespace render::cine
