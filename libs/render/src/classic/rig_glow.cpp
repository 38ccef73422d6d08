// The rig glow lookup.
#include "render/detail/classic/rig_glow.hpp"

#include <algorithm>
#include <cstdlib>

#include "base/numeric.hpp"

namespace render::classic {
namespace {

// The zone or band a clamped value falls in; NaN and negatives fall in the first.
int cell_index(float scaled) { return static_cast<int>(std::min(base::saturate_cast<unsigned>(scaled), 2u)); }

}  // namespace

const RigGlowEntry* RigGlow::at(float pan, float level) const {
  // A NaN passes the clamps unchanged and lands in cell index 0 below.
  const int column = cell_index((std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.5f * 3.0f);
  const int row = cell_index(std::clamp(level, 0.0f, 1.0f) * 3.0f);
  const RigGlowEntry* best = nullptr;
  int best_distance = 0;
  for (int k = 0; k < 9; ++k) {
    if (!cells[k]) continue;
    // A step between pan zones weighs four level bands.
    const int distance = std::abs(k / 3 - column) * 4 + std::abs(k % 3 - row);
    if (!best || distance < best_distance) {
      best = &*cells[k];
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace render::classic
