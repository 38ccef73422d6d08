#include "core/tunnel_frame.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/curves.hpp"
#include "core/splitmix.hpp"
#include "world_steps.hpp"

namespace core::tunnel {
namespace {

constexpr std::uint64_t kFrameSalt = 0x7A7E11;
constexpr std::uint64_t kKaleidSalt = 11;
constexpr std::uint64_t kFoldSalt = 21;
constexpr std::uint64_t kTwistSalt = 31;
constexpr std::uint64_t kScaleSalt = 41;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// The twist a side allows: 0.35 pi over the side count.
constexpr float kTwistPerSide = 1.0995574f;

// Effect numbers: positions in the tunnel's effect list.
enum Effect : std::size_t { Fold, Twist, Scale, Kaleid, Zoom, Reverse, DepthFlip };

// How far through its segment each slot holding `effect` is at `bar`.
template <typename Each>
void for_each_progress(const worlds::ActiveFx& active, Effect effect, float bar, Each each) {
  for (const auto& slot : active)
    if (slot && slot->effect == effect) each(unit_clamp((bar - slot->start) / slot->bars), slot->bars);
}

}  // namespace

TunnelFrame frame(const FractalTunnel& tunnel, std::uint64_t seed, const worlds::Overrides& overrides,
                  const worlds::ActiveFx& active, float beat) {
  const std::uint64_t m = keyed_hash(seed, keyed_hash(tunnel.seed, kFrameSalt));
  const float bar = beat / 4.0f;
  const auto gain = [&](Effect effect) { return worlds::fx_gain(active, effect, beat, tunnel.fx.ease_beats); };
  const LookShape& look = kLookShapes[std::min(overrides.look.value_or(tunnel.look), kLookShapes.size() - 1)];
  TunnelFrame out;
  out.sides_from = out.sides_to = look.sides;
  if (gain(Kaleid) > 0.5f) {
    const worlds::StepChoice sides = worlds::two_beat_choice(m, kKaleidSalt, kSideCounts.size(), beat);
    out.sides_from = kSideCounts[sides.from];
    out.sides_to = kSideCounts[sides.to];
    out.sides_blend = sides.blend;
  }

  // A reverse segment slows the spin, runs it backwards in its middle and
  // ends on the phase the plain spin would have had.
  out.spin = tunnel.spin * beat;
  for_each_progress(active, Reverse, bar, [&](float p, float bars) {
    out.spin += 4.0f * bars * (2.5f * tunnel.spin) / kTwoPi * (std::cos(kTwoPi * p) - 1.0f);
  });
  // A zoom segment passes smoothly through two fractal levels.
  for_each_progress(active, Zoom, bar, [&](float p, float) {
    out.zoom = std::fmax(out.zoom, (p - std::sin(kTwoPi * p) / kTwoPi) * 2.0f * std::log(look.ratio));
  });

  const std::uint32_t sides = std::max(std::min(out.sides_from, out.sides_to), 4u);
  out.counter = sides > 4 ? unit_clamp(tunnel.counter) : 0.0f;
  const float limit = kTwistPerSide / static_cast<float>(sides);
  out.twist = std::clamp(look.twist + gain(Twist) * 0.25f * worlds::stepped(m, kTwistSalt, beat, 2.0f, 0.3f), -limit,
                         limit);
  out.fold = look.fold + gain(Fold) * 0.6f * worlds::stepped(m, kFoldSalt, beat, 1.0f, 0.25f);
  out.scale = gain(Scale) * 0.22f * worlds::stepped(m, kScaleSalt, beat, 1.0f, 0.2f);
  out.ratio = look.ratio;
  out.depth_flip = gain(DepthFlip);
  out.travel = tunnel.speed * beat;
  out.presence = worlds::presence(overrides, tunnel.presence);
  out.intro = worlds::intro(tunnel.intro_bars, beat);
  return out;
}

TunnelCounts counts(const FractalTunnel& tunnel) {
  return {worlds::quality_count(tunnel.rings, tunnel.quality, 8, 160), std::clamp<std::uint32_t>(tunnel.around, 12, 96),
          worlds::quality_count(tunnel.folds, tunnel.quality, 1, 6)};
}

}  // namespace core::tunnel
