// The facial elements' defaults, value-tree reader and writer.
#include "core/elements.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/numeric.hpp"
#include "core/curves.hpp"
#include "core/splitmix.hpp"

#include "json/read.hpp"
#include "json/write_record.hpp"

namespace core::elements {

std::string automatic() { return "auto"; }

std::map<std::string, float> piece_scale() { return {{"crystal_tree", 1.75f}, {"lotus_bloom", 1.75f}}; }

std::vector<std::string> anchored() { return {"shield_hex", "shield_riot", "shield_petal", "shield_grid"}; }

std::vector<std::string> eye_names() { return {"drone_orbs"}; }

std::expected<std::unique_ptr<Elements>, json::Error> elements_from_value(const json::Value& value) {
  auto elements = json::read<Elements>(value);
  if (!elements) return std::unexpected(std::move(elements.error()));
  return std::make_unique<Elements>(*std::move(elements));
}

// A piece that is not listed, or an amount that is not above 0, gives 2. A listed piece gives 3
// plus the amount, capped at 1: an amount of 0.4 gives 3.4.
float Glass::prm_w(std::string_view name) const {
  if (pieces.empty() || !(amount > 0.0f)) return 2.0f;
  return std::ranges::find(pieces, name) != pieces.end() ? 3.0f + std::fmin(amount, 1.0f) : 2.0f;
}

// Adds a kick pulse and an occasional pop to 1, then multiplies by a slow drift. All chance comes
// from hashes of the seed, piece index and bar, so a piece gets the same scale whenever the same
// moment is asked for. The result never falls below 0.05.
float BeatScale::at(std::uint64_t seed, std::uint64_t index, const features::MusicFrame& music) const {
  const float bar = music.bar;
  const float beats = 4.0f * bar;
  const float beat = std::floor(beats);
  // An infinite bar has no place in its beat: the pulse rests there.
  const float e = std::isfinite(beats) ? beats - beat : 0.0f;
  // Eases in over the first 0.17 of a beat, then dies away; the floor on `decay` prevents a
  // division by zero.
  const float envelope = std::exp(-e / std::fmax(decay, 0.05f)) * smooth(e / 0.17f);
  const float level = unit_clamp(music.kick_strength[3]);

  const float shrink_draw = unit_float(keyed_hash(seed ^ 0x5CA1Eu, index * 16u));
  // Shrinking pieces answer the kick in reverse and more weakly: where a kick term of 0.5 would
  // give a scale of 1.5, theirs is -0.3 and gives 0.7.
  const float sign = shrink_share > shrink_draw ? -0.6f : 1.0f;
  const float kick_term = std::fmax(kick, 0.0f) * sign * level * envelope;

  float pop_term = 0.0f;
  // Pops fall only on the first beat of a bar. The index is spread by a large factor so that
  // pieces draw separately within the same bar.
  if (base::saturate_cast<std::int64_t>(beat) % 4 == 0) {
    const std::uint64_t n = base::saturate_cast<std::uint64_t>(std::floor(std::fmax(bar, 0.0f))) + index * 131071u;
    if (pop_share > unit_float(keyed_hash(seed ^ 0x9095u, n)))
      pop_term = std::fmax(level, 0.5f) * std::fmax(pop, 0.0f) * envelope;
  }

  // Key index * 16 + 1 keeps this draw apart from the shrink draw at index * 16. The phase offsets
  // each piece's drift, which takes `phrase_bars` bars to go from one end to the other and back.
  const float phase = unit_float(keyed_hash(seed ^ 0x5CA1Eu, index * 16u + 1u));
  const float wave = std::sin(6.2831855f * (phase + bar / std::fmax(phrase_bars, 1.0f)));
  const float drift_now = drift[0] + (drift[1] - drift[0]) * smooth(0.5f * wave + 0.5f);
  return std::fmax((1.0f + kick_term + pop_term) * drift_now, 0.05f);
}

json::Value write_elements(const Elements& elements) { return json::to_value(elements); }

}  // namespace core::elements
