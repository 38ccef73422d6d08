/*
 * Computes how strongly a break is in force at a given beat and resolves the text specs that
 * select scene elements. break_at keeps no state: it walks the seeded breaks from the beginning on
 * each call, so the same seed and beat give the same value whatever was asked before. break_amount
 * applies the same ramps to a break whose place is already known.
 */
#include "core/world_breaks.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/element.hpp"
#include "core/splitmix.hpp"
#include "phrase_span.hpp"

namespace core::face_worlds {
namespace {

constexpr std::uint64_t kBreakSalt = 0xB4EAC0DE;

std::optional<std::uint64_t> index_of(std::string_view text) {
  // from_chars does not accept a plus sign, so one is removed here. "+3" gives 3, while "-1",
  // "3x", an empty text and a number too large for 64 bits give nothing.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

float break_at(const WorldBreak& world_break, std::uint64_t seed, float beat) {
  if (!world_break.enabled) return 0.0f;
  // fmax also turns a NaN beat into 0.
  float beats = std::fmax(0.0f, beat);
  std::uint32_t b = bar(beats / 4.0f);
  // A bar at or beyond the top is treated as the very start, which also bounds the walk below.
  if (b >= kTopBar) b = 0, beats = 0.0f;
  const PhraseSpan every = phrase_span(world_break.every);
  const PhraseSpan hold = phrase_span(world_break.hold);
  std::uint64_t cycle = 0;
  for (;;) {
    const std::uint64_t h = splitmix64(seed ^ kBreakSalt ^ (cycle << 32));
    // Cycle, start and end count bars, and the picks count phrases of 4 bars. With cycle 0, a pick
    // of 2 and a hold of 1, the break runs from bar 8 to bar 12, that is beats 32 to 48. At beat
    // 40 with ease_beats 4 both ramp arguments are 2.
    const std::uint64_t start = cycle + 4 * (every.pick(splitmix64(h)));
    const std::uint64_t end = start + 4 * (hold.pick(splitmix64(h + kSplitMixStep)));
    if (b < end) {
      const float ease = std::fmax(world_break.ease_beats, 0.0001f);
      return rise_fall((beats - 4.0f * static_cast<float>(start)) / ease,
                       (4.0f * static_cast<float>(end) - beats) / ease);
    }
    // The next wait starts where this break ends, and that bar also enters the next hash, so
    // successive breaks get different picks.
    cycle = end;
  }
}

float break_amount(float start, float length, float ease_beats, float beat) {
  const float ease = std::fmax(ease_beats, 0.0001f);
  return rise_fall((beat - 4.0f * start) / ease, (4.0f * (start + length) - beat) / ease);
}

// Accepts "type", "type:name" and "type#n". A colon is looked for first, so a '#' after it belongs
// to the name, and only vfx elements can match by name. The number counts from 0 among the
// matches: with matches at 2 and 5, "#1" gives {5} and "#2" gives an empty list.
std::vector<std::size_t> members(const scene::Scene& scene, std::string_view spec) {
  std::string_view type = spec;
  std::optional<std::string_view> name;
  std::optional<std::uint64_t> index;
  if (const auto colon = spec.find(':'); colon != std::string_view::npos) {
    type = spec.substr(0, colon);
    name = spec.substr(colon + 1);
  } else if (const auto hash = spec.find('#'); hash != std::string_view::npos) {
    type = spec.substr(0, hash);
    index = index_of(spec.substr(hash + 1));
  }
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < scene.elements.size(); ++i) {
    const scene::Element& element = scene.elements[i];
    if (scene::element_type(element) != type) continue;
    if (name) {
      const auto* vfx = std::get_if<vfx::Vfx>(&element);
      if (vfx == nullptr || vfx->name != *name) continue;
    }
    found.push_back(i);
  }
  if (!index) return found;
  if (*index >= found.size()) return {};
  return {found[*index]};
}

}  // namespace core::face_worlds
