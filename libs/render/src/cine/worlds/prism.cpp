// The prism field's element row (kind 42) with its glitch.
#include "render/detail/cine/worlds/prism.hpp"

#include <algorithm>

namespace render::cine::worlds::world_prism {

namespace prism = core::prism;

PrismPass::PrismPass(const prism::PrismField& settings) : settings_(settings), scheduler_(settings.seed, settings.fx) {}

// Depends on the settings alone, not on the frame: 10 shards with 3 per shard give 2160 vertices.
std::uint32_t PrismPass::verts() const {
  const prism::PrismCounts counts = prism::counts(settings_);
  return counts.shards * counts.per * 72;
}

std::vector<std::string_view> PrismPass::shape_names() const { return {"needles", "crystals", "lenses", "spires"}; }

std::optional<ElemU> PrismPass::row(const core::features::MusicFrame& music, const worlds::WorldRow& world,
                                    const worlds::Palette& palette) {
  // One step for this time gives the share that all five levels use. This and the scheduler run
  // before the early return, so they keep up with the music while the field is hidden.
  const float share = smoothing_.step(music.time_s);
  worlds::follow(bass_, music.bass, share);
  worlds::follow(high_, music.high, share);
  worlds::follow(sub_, music.sub, share);
  worlds::follow(mid_, music.mid, share);
  worlds::follow(energy_, music.energy, share);
  // The scheduler counts in bars of four beats, so beat 10 is passed as 2.5.
  const core::worlds::ActiveFx active = scheduler_.advance(settings_.fx, kTransforms, music.beat / 4.0f);
  const core::worlds::Overrides overrides = worlds::overrides_of(world);
  const prism::PrismFrame frame = prism::frame(settings_, settings_.seed, overrides, active, music.beat);
  const float gain = frame.intro;  // the fade-in is the field's gain
  // Returning nothing here keeps both the row and its instance out of the frame.
  if (frame.presence <= 0.0f || gain <= 0.0f) return std::nullopt;

  const prism::PrismField& s = settings_;
  const prism::PrismGlitch& glitch = s.glitch;
  const std::array<float, 4> drives = glitch.drives({sub_, bass_, mid_, high_}, energy_);
  const float gate = glitch.gate(energy_);
  const float inner = std::max(s.inner, 0.0f);
  const float q = std::clamp(s.quiet_size, 0.0f, 1.0f);
  const auto f = [](std::uint32_t n) { return static_cast<float>(n); };
  // The look's four shape numbers: length share, tip share, tilt, film bands.
  const std::array<float, 4>& shape = frame.shape;
  const prism::PrismCounts counts = prism::counts(s);
  ElemU row{};
  row.a = {42.0f, f(counts.shards), f(counts.per), std::max(s.spacing, 0.05f)};
  // The outer radius stays at least 0.1 beyond the inner one, so the range never collapses. The
  // size runs from its quiet share q at gate 0 to full at gate 1: size 2 with q = 0.25 and gate
  // 0.5 gives 1.25.
  row.b = {inner, std::max(s.outer, inner + 0.1f), std::max(std::max(s.size, 0.01f) * (q + (1.0f - q) * gate), 0.01f),
           shape[0]};
  row.c = {shape[1], f(s.repeat), frame.spin, shape[2]};
  row.d = {frame.shatter, frame.wave, frame.lens, frame.steps};
  row.e = {f(frame.mirror_from), f(frame.mirror_to), frame.mirror_blend, frame.mirror};
  row.f = worlds::colour_with(palette, s.colors[0], std::clamp(s.edge, 0.005f, 0.2f));
  // Half of the film strength remains when the bass is silent, and a negative reaction counts as
  // 0. With film 0.8, bass 0.5 and reaction 1 the value is 0.8.
  row.g = worlds::colour_with(palette, s.colors[1], s.film * (0.5f + bass_ * std::max(s.react.bass, 0.0f)));
  row.h = worlds::colour_with(palette, s.colors[2], s.accent * (0.4f + high_ * std::max(s.react.high, 0.0f)));
  row.i = {s.center[0], s.center[1], frame.travel, std::clamp(s.fade, 0.0f, 0.99f)};
  // The kick is taken straight from the music, not followed like the levels above, so the glow
  // answers within the same frame.
  row.j = {s.glow * (1.0f + music.kick * std::max(s.react.kick, 0.0f)), f(static_cast<std::uint32_t>(s.seed % 9973)),
           std::clamp(s.dispersion, 0.0f, 1.0f), frame.depth_flip};
  row.k = {frame.presence, gain, music.beat, std::max(s.lens_radius, 0.5f)};
  row.l = {shape[3], std::clamp(s.body, 0.0f, 0.2f), std::max(s.near, 0.0f), 0.0f};
  row.n = drives;
  // Slices are clamped as an integer before conversion, so the count is a whole number from 2 to
  // 32.
  row.o = {f(std::clamp<std::uint32_t>(glitch.slices, 2, 32)), std::clamp(glitch.offset, 0.0f, 4.0f),
           std::clamp(glitch.split, 0.0f, 1.0f), std::clamp(glitch.blocks, 0.0f, 1.0f)};
  row.p = {glitch.step(music.beat), 0.0f, 0.0f, 0.0f};
  return row;
}

}  // namespace render::cine::worlds::world_prism
