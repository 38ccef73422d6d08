// The fractal tunnel's element row (kind 41).
#include "render/detail/cine/worlds/tunnel.hpp"

#include <algorithm>

namespace render::cine::worlds::world_tunnel {

namespace tunnel = core::tunnel;

// The scheduler gets the same seed that row() later passes to tunnel::frame.
TunnelPass::TunnelPass(const tunnel::FractalTunnel& settings)
    : settings_(settings), scheduler_(settings.seed, settings.fx) {}

// Twelve vertices for a cell of the rings by around grid: 10 rings of 8 make 960.
std::uint32_t TunnelPass::verts() const {
  const tunnel::TunnelCounts counts = tunnel::counts(settings_);
  return counts.rings * counts.around * 12;
}

std::vector<std::string_view> TunnelPass::shape_names() const {
  if (settings_.held) return {"hex", "octa", "disc"};
  return {"hex", "octa", "disc", "star"};
}

std::optional<ElemU> TunnelPass::row(const core::features::MusicFrame& music, const worlds::WorldRow& world,
                                     const worlds::Palette& palette) {
  // Smoothing and scheduler advance before the early return below, so their state keeps up with
  // the music while the tunnel is not drawn. One share serves both bands.
  const float share = smoothing_.step(music.time_s);
  worlds::follow(bass_, music.bass, share);
  worlds::follow(high_, music.high, share);
  const core::worlds::ActiveFx active = scheduler_.advance(settings_.fx, kTransforms, music.beat / 4.0f);
  const core::worlds::Overrides overrides = worlds::overrides_of(world);
  const tunnel::TunnelFrame frame = tunnel::frame(settings_, settings_.seed, overrides, active, music.beat);
  float gain = frame.intro;  // the fade-in is the tunnel's gain
  if (frame.presence <= 0.0f || gain <= 0.0f) return std::nullopt;

  const tunnel::FractalTunnel& s = settings_;
  float held_depth = 0.0f;
  if (s.held) {
    held_depth = std::max(s.held->start, 0.0f);
    const float c = std::clamp(s.held->quiet, 0.0f, 1.0f);
    // Blends between following the bass (c = 0) and ignoring it (c = 1): bass 0.4 with c = 0.25
    // scales the gain by 0.4 * 0.75 + 0.25 = 0.55. This comes after the zero check, so a held
    // tunnel can return a row with gain 0.
    gain *= bass_ * (1.0f - c) + c;
  }
  const tunnel::TunnelCounts counts = tunnel::counts(s);
  const auto f = [](std::uint32_t n) { return static_cast<float>(n); };
  ElemU row{};
  // The first value is the element kind. The lower bounds here and below keep settings such as
  // spacing, radius and line width from reaching 0.
  row.a = {41.0f, f(counts.rings), f(counts.around), std::max(s.spacing, 0.05f)};
  row.b = {std::max(s.radius, 0.1f), std::clamp(s.depth, 0.1f, 1.0f), f(frame.sides_from), f(frame.sides_to)};
  row.c = {frame.sides_blend, frame.fold, frame.ratio, f(counts.folds)};
  row.d = {frame.twist, frame.scale, frame.spin, frame.counter};
  row.e = {frame.zoom, frame.depth_flip, frame.presence, gain};
  row.f = worlds::colour_with(palette, s.colors[0], std::max(s.line, 0.002f));
  row.g = worlds::colour_with(palette, s.colors[1], s.accent * (0.4f + high_ * std::max(s.react.high, 0.0f)));
  row.h = worlds::colour_with(palette, s.colors[2], s.panel * (1.0f + bass_ * std::max(s.react.bass, 0.0f)));
  row.i = {s.center[0], s.center[1], frame.travel, std::clamp(s.fade, 0.0f, 0.99f)};
  // The remainder is below 9973, which a float holds exactly; a large seed would lose its low
  // digits.
  row.j = {s.glow * (1.0f + music.kick * std::max(s.react.kick, 0.0f)), f(static_cast<std::uint32_t>(s.seed % 9973)),
           std::clamp(s.lip, 0.0f, 0.5f), held_depth};
  return row;
}

}  // namespace render::cine::worlds::world_tunnel
