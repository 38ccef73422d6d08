#pragma once
// The fractal tunnel's frame: the shape of its look, its seven scheduled
// effects (fold, twist, scale, kaleid, zoom, reverse, depth flip) with the
// seeded motion they add, and the ring, panel and fold counts for its
// quality. The renderer's tunnel pass turns these into its shader's values;
// the same beat, seed, record and schedule always give the same frame.
#include <array>
#include <cstdint>

#include "core/tunnel.hpp"
#include "core/world_scheduler.hpp"

namespace core::tunnel {

// The shape of one look.
struct LookShape {
  std::uint32_t sides;
  float fold;
  float ratio;  // of the scale between successive fractal levels
  float twist;  // per level
};

// In the order of the tunnel's looks.
inline constexpr std::array<LookShape, 4> kLookShapes{{
    {6, 0.45f, 1.7f, 0.06f},    // hex
    {8, 0.75f, 1.55f, 0.12f},   // octa
    {16, 0.3f, 1.9f, 0.0f},     // disc
    {12, 1.05f, 1.6f, -0.09f},  // star
}};

// The kaleid effect's side counts.
inline constexpr std::array<std::uint32_t, 5> kSideCounts{4, 6, 8, 12, 16};

struct TunnelFrame {
  std::uint32_t sides_from = 0;  // side counts being blended
  std::uint32_t sides_to = 0;
  float sides_blend = 0.0f;
  float fold = 0.0f;
  float ratio = 0.0f;
  float twist = 0.0f;    // limited by the side count
  float counter = 0.0f;  // share by which alternate rings turn back
  float scale = 0.0f;
  float spin = 0.0f;  // phase
  float zoom = 0.0f;  // in natural-log units of scale
  float depth_flip = 0.0f;
  float travel = 0.0f;  // phase
  float presence = 0.0f;
  float intro = 0.0f;
  friend bool operator==(const TunnelFrame&, const TunnelFrame&) = default;
};

// The tunnel's frame at `beat` with this frame's scheduled effects; `seed`
// is the caller's own.
TunnelFrame frame(const FractalTunnel& tunnel, std::uint64_t seed, const worlds::Overrides& overrides,
                  const worlds::ActiveFx& active, float beat);

struct TunnelCounts {
  std::uint32_t rings = 0;
  std::uint32_t around = 0;  // panels around a ring
  std::uint32_t folds = 0;
  friend bool operator==(const TunnelCounts&, const TunnelCounts&) = default;
};

// How many rings, panels and folds are drawn at the tunnel's quality.
TunnelCounts counts(const FractalTunnel& tunnel);

}  // namespace core::tunnel
