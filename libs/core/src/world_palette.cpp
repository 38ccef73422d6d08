/*
 * Chooses a world's colours for a beat by cutting time into seeded blocks of whole four-bar
 * phrases, each with one palette. block_at finds a block by walking from bar 0 and keeps nothing
 * between calls. palette_at takes the block's colours from the provider or the sets and fades them
 * in from the block before.
 */
#include "core/world_palette.hpp"

#include <algorithm>
#include <vector>

#include "core/beat_clock.hpp"
#include "core/curves.hpp"
#include "core/splitmix.hpp"
#include "phrase_span.hpp"

namespace core::face_worlds {
namespace {

constexpr std::uint64_t kBlockKey = 0xBAC0D0E5;
constexpr std::uint64_t kSetSalt = 0x5E75;

std::optional<WorldColors> set_palette(const WorldPalette& palette, std::uint64_t seed, std::uint32_t start) {
  if (palette.sets.empty()) return std::nullopt;
  const auto& set = palette.sets[splitmix64(keyed_hash(seed ^ kSetSalt, start)) % palette.sets.size()];
  std::vector<scene::LinearRgb> colors;
  colors.reserve(set.size());
  // Texts that do not parse are left out; if none parse, fill returns white in every slot.
  for (const std::string& text : set)
    if (auto rgb = scene::parse_hex(text)) colors.push_back(*rgb);
  return fill(colors);
}

std::optional<WorldColors> block_palette(const WorldPalette& palette, std::uint64_t seed,
                                         const PaletteProvider& provider, std::uint32_t start) {
  // The provider is asked with the block's first beat, so the question is the same throughout the
  // block. No provider, or no answer from it, falls through to the sets.
  if (palette.source != PaletteSource::Sets && provider)
    if (auto given = provider(4.0f * static_cast<float>(start))) return given;
  return set_palette(palette, seed, start);
}

}  // namespace

PaletteBlock block_at(const WorldPalette& palette, std::uint64_t seed, std::uint32_t bar) {
  if (bar >= kTopBar) bar = 0;
  const PhraseSpan phrases_of = phrase_span(palette.bars);
  std::uint64_t start = 0;
  for (;;) {
    // The pick must be at least 1, or the walk would stay at the same start for ever. Picks of 2
    // and then 3 phrases give blocks at bars 0 to 8 and 8 to 20, so bar 10 yields start 8, length
    // 12.
    const std::uint64_t phrases = phrases_of.pick(splitmix64(splitmix64(rotl32(keyed_hash(kBlockKey, start)) ^ seed)));
    const std::uint64_t end = start + 4 * phrases;
    if (bar < end) return {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(4 * phrases)};
    start = end;
  }
}

std::optional<WorldColors> palette_at(const WorldPalette& palette, std::uint64_t seed,
                                      const PaletteProvider& provider, float beat) {
  float beats = std::fmax(0.0f, beat);
  if (bar(beats / 4.0f) >= kTopBar) beats = 0.0f;
  const PaletteBlock block = block_at(palette, seed, bar(beats / 4.0f));
  const std::optional<WorldColors> base = block_palette(palette, seed, provider, block.start);
  // The first block has nothing to fade from, and `block.start - 1` below would wrap round at 0.
  if (!base || block.start == 0) return base;
  // With a block from bar 8 and 4 fade beats, beat 34 gives smooth((34 - 32) / 4), or smooth(0.5).
  const float s = smooth((beats - 4.0f * static_cast<float>(block.start)) / std::fmax(palette.fade_beats, 0.0001f));
  if (s >= 1.0f) return base;
  const std::uint32_t previous = block_at(palette, seed, block.start - 1).start;
  const std::optional<WorldColors> before = block_palette(palette, seed, provider, previous);
  if (!before) return base;
  WorldColors mixed{};
  for (std::size_t k = 0; k < mixed.size(); ++k)
    for (std::size_t c = 0; c < 3; ++c) mixed[k][c] = (*before)[k][c] + ((*base)[k][c] - (*before)[k][c]) * s;
  return mixed;
}

WorldColors fill(std::span<const scene::LinearRgb> colors) {
  WorldColors out;
  // Colours repeat in order: with two of them, slot 2 gets the first again.
  for (std::size_t k = 0; k < out.size(); ++k) out[k] = colors.empty() ? scene::LinearRgb{1, 1, 1} : colors[k % colors.size()];
  return out;
}

std::optional<WorldColors> cue_at(std::span<const PaletteCue> cues, float beat) {
  // The first matching cue wins where cues overlap. Ends are exclusive, so cues 0 to 8 and 8 to 16
  // change over at beat 8.
  for (const PaletteCue& cue : cues)
    if (cue.from <= beat && beat < cue.to) return cue.colors;
  return std::nullopt;
}

}  // namespace core::face_worlds
