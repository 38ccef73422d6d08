#pragma once
// The prism field's frame: the shard look shown, its six scheduled effects
// (shatter, wave, lens, steps, mirror, depth flip) with the seeded motion
// each adds, and the shard counts for its quality. The renderer's prism pass
// turns these into its shader's values; the same beat, seed, record and
// schedule always give the same frame.
#include <array>
#include <cstdint>

#include "core/prism.hpp"
#include "core/world_scheduler.hpp"

namespace core::prism {

// The four shape numbers of each look, in the order of the field's looks.
inline constexpr std::array<std::array<float, 4>, 4> kLookShapes{{
    {7.0f, 0.35f, 0.35f, 3.0f},   // needles
    {2.6f, 0.45f, 0.8f, 2.0f},    // crystals
    {0.25f, 0.5f, 0.15f, 5.0f},   // lenses
    {5.0f, 0.6f, 0.05f, 1.5f},    // spires
}};

// The mirror effect's fold counts.
inline constexpr std::array<std::uint32_t, 4> kFoldCounts{2, 4, 6, 8};

struct PrismFrame {
  std::array<float, 4> shape{};      // of the look (a look above 3 takes the last row)
  std::uint32_t mirror_from = 2;     // fold counts being blended, 2 and 2 without mirror
  std::uint32_t mirror_to = 2;
  float mirror_blend = 0.0f;
  float mirror = 0.0f;
  float shatter = 0.0f;
  float wave = 0.0f;
  float lens = 0.0f;
  float steps = 0.0f;
  float depth_flip = 0.0f;
  float spin = 0.0f;    // phase
  float travel = 0.0f;  // phase
  float presence = 0.0f;
  float intro = 0.0f;
  friend bool operator==(const PrismFrame&, const PrismFrame&) = default;
};

// The field's frame at `beat` with this frame's scheduled effects; `seed` is
// the caller's own.
PrismFrame frame(const PrismField& field, std::uint64_t seed, const worlds::Overrides& overrides,
                 const worlds::ActiveFx& active, float beat);

struct PrismCounts {
  std::uint32_t shards = 0;
  std::uint32_t per = 0;  // shards per slice
  friend bool operator==(const PrismCounts&, const PrismCounts&) = default;
};

// How many shards are drawn at the field's quality.
PrismCounts counts(const PrismField& field);

}  // namespace core::prism
