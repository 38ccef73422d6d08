// The palette rotation.
#include "core/fx_palette.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/splitmix.hpp"

namespace core::fx_channels {

namespace {

bool is_prism(const Palettes& palettes, std::uint64_t set) {
  return std::ranges::find(palettes.prism, set) != palettes.prism.end();
}

float prism_weight(const Palettes& palettes, std::uint64_t set) { return is_prism(palettes, set) ? 2.0f : 1.0f; }

// Another set than `current`, prism sets weighing twice.
std::uint64_t next_set(const Palettes& palettes, std::uint64_t current, std::uint64_t h) {
  const std::uint64_t count = palettes.sets.size();
  float total = 0.0f;
  for (std::uint64_t set = 0; set < count; ++set)
    if (set != current) total += prism_weight(palettes, set);
  // With sets 0, 1 and prism set 2, and 0 current, the total is 1 + 2 = 3. A draw of 0.5 gives
  // 1.5; taking off 1 leaves 0.5, taking off 2 goes below 0, so set 2 is chosen.
  float a = unit_float(keyed_hash(h, 2)) * total;
  std::uint64_t last = 0;
  for (std::uint64_t set = 0; set < count; ++set) {
    if (set == current) continue;
    a -= prism_weight(palettes, set);
    if (a < 0.0f) return set;
    last = set;
  }
  // If rounding keeps a from going below 0, the last candidate is taken.
  return last;
}

}  // namespace

std::optional<PaletteBlend> palette_at(const Palettes& palettes, std::uint64_t seed, float beat) {
  std::vector<std::uint32_t> lengths;
  // A length of 0 would not move the walk on, and a list of nothing but zeros would never end it.
  for (const std::uint32_t length : palettes.bars)
    if (length != 0) lengths.push_back(length);
  if (palettes.sets.empty() || !palettes.enabled || beat < 0.0f || lengths.empty()) return std::nullopt;
  std::uint64_t b = bar_of_beat(beat);
  if (b >= kTopBar) b = 0;
  const std::uint64_t p = keyed_hash(seed, 0x9A1E77E);
  std::uint64_t current = p % palettes.sets.size();
  std::uint64_t previous = current;
  std::uint64_t start = 0;
  for (std::uint64_t k = 1;; ++k) {
    const std::uint64_t h = keyed_hash(p, k);
    const std::uint64_t end = start + lengths[keyed_hash(h, 1) % lengths.size()];
    if (b < end) break;
    if (palettes.sets.size() >= 2) {
      previous = current;
      current = next_set(palettes, current, h);
    }
    start = end;
  }
  if (start == 0) return PaletteBlend{.from = current, .to = current, .blend = 1.0f};
  const float fade = std::clamp(palettes.fade_beats, 0.0f, 4.0f);
  // The fade is at most 4 beats, one bar, and each span lasts at least a bar, so a blend is over
  // before the next change. With a start at bar 8 and a fade of 2, beat 33 gives (33 - 32) / 2 =
  // 0.5.
  const float blend = smooth((beat - 4.0f * static_cast<float>(start)) / std::fmax(fade, 0.000001f));
  return PaletteBlend{.from = previous, .to = current, .blend = blend};
}

float prism_share(const Palettes& palettes, const PaletteBlend& blend) {
  const float from = is_prism(palettes, blend.from) ? 1.0f : 0.0f;
  const float to = is_prism(palettes, blend.to) ? 1.0f : 0.0f;
  return from + blend.blend * (to - from);
}

}  // namespace core::fx_channels
