// The GPU-free decisions of the cinematic frame.
#include "render/detail/cine/frame_steps.hpp"

#include <algorithm>
#include <cmath>

#include "render/detail/cine/pass_table.hpp"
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

bool grid_last_row_first(const frame::math::Mat4& placement, frame::math::Vec3 forward) {
  return frame::math::dot(frame::math::transform_vector(placement, {0.0f, 0.0f, 1.0f}), forward) < 0.0f;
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

// The pass as its table entry declares it: its label, its targets at image
// or level 0 with their loads, and its timing marks.
PlannedPass planned(PassId id) {
  const PassEntry& entry = entry_of(id);
  PlannedPass pass{id, entry.label, {}, std::nullopt, entry.timing};
  for (const std::optional<TargetUse>& use : entry.colour) {
    if (use) pass.colour.push_back({use->target, 0, use->load});
  }
  if (entry.depth) pass.depth = PlannedAttachment{entry.depth->target, 0, entry.depth->load};
  pass.timing_begin = entry.timing && entry.marks != Marks::End;
  pass.timing_end = entry.timing && entry.marks != Marks::Begin;
  return pass;
}

struct Planner {
  PassPlan plan;

  PlannedPass& add(PassId id) { return plan.passes.emplace_back(planned(id)); }
  // The pass drawing into image `k` (or bloom level or shaft `k`).
  PlannedPass& into(PassId id, std::uint32_t k) {
    PlannedPass& pass = add(id);
    pass.colour.front().index = k;
    return pass;
  }
  void vfx(PassId id, std::optional<std::uint32_t> result) {
    add(id);
    if (result) plan.current = *result;
  }
};

}  // namespace

PassPlan plan_passes(const PassConditions& c) {
  Planner p;
  if (c.shadow_light) p.add(PassId::Shadow);
  // The skin samples the glow target on every frame: without a glow the pass
  // only clears it, so the skin never reads memory no pass wrote or an
  // earlier frame's glow.
  p.add(PassId::WireGlow);
  if (glow_drawn(c)) {
    p.add(PassId::GlowBlurH);
    p.add(PassId::GlowBlurV);
  }
  const bool cut_front = !c.cut_front_off && c.model_draws && c.model_groups;
  if (cut_front) p.add(PassId::CutFront);
  PlannedPass& geometry = p.add(PassId::Geometry);
  if (cut_front) geometry.colour.front().load = geometry.depth->load = Load::Load;
  if (c.particles > 0) p.add(PassId::Splat);
  if (c.text_layer) p.add(PassId::TextParticles);
  if (c.dancers) p.add(PassId::Dancers);
  p.add(PassId::Resolve);
  p.add(PassId::Fog);
  p.add(PassId::FogBlurH);
  p.add(PassId::FogBlurV);
  p.into(PassId::Compose, 1);
  const std::uint32_t h = c.history & 1u;
  p.into(PassId::Taa, 2 + h);
  p.plan.current = 2 + h;
  const bool aperture = c.aperture > 0.0f;
  if (aperture) {
    p.add(PassId::DofSeed);
    p.vfx(PassId::VfxEarly, c.vfx_result);
    const std::uint32_t target = p.plan.current == 0 ? 1 : 0;
    p.into(PassId::Dof, target);
    p.plan.current = target;
  }
  if (wires_late(c)) p.into(PassId::WireLate, p.plan.current);
  if (c.motion_blur > 0.0f) {
    const std::uint32_t target = p.plan.current == 0 ? 1 : 0;
    p.into(PassId::MotionBlur, target);
    p.plan.current = target;
  }
  if (!aperture) p.vfx(PassId::VfxLate, c.vfx_result);
  if (c.inner_light) {
    const std::uint32_t target = p.plan.current != 0 ? 0 : 1;
    p.add(PassId::InnerOpen);
    p.into(PassId::InnerShaft, c.shaft & 1u);
    p.into(PassId::InnerComp, target);
    p.into(PassId::InnerDust, target);
    p.plan.current = target;
  }
  const std::size_t levels = std::max<std::size_t>(c.bloom_levels, 1);
  // One slot spans the bloom: from the prefilter to the last up pass.
  p.add(PassId::Prefilter).timing_end = levels == 1;
  for (std::uint32_t k = 1; k < levels; ++k) p.into(PassId::Down, k).level = k;
  for (auto k = static_cast<std::uint32_t>(levels - 1); k >= 1; --k) {
    PlannedPass& up = p.into(PassId::Up, k - 1);
    up.level = k;
    if (k != 1) {
      up.timing.reset();
      up.timing_end = false;
    }
  }
  p.add(PassId::Tonemap);
  return std::move(p.plan);
}

}  // namespace render::cine
