// The per-thread glyph cache: a steady overlay rasterises nothing.
#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

#include "stage_overlay/draw/text.hpp"

namespace stage_overlay::draw {
namespace {

struct GlyphKey {
  const Face* face;
  std::uint32_t size_bits;  // the size's exact bit pattern
  char32_t code;
  std::uint8_t phase_x;  // quarter pixels, 0..3
  std::uint8_t phase_y;
  friend bool operator==(const GlyphKey&, const GlyphKey&) = default;
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const {
    std::size_t h = std::hash<const void*>{}(k.face);
    auto mix = [&h](std::uint64_t v) { h ^= std::hash<std::uint64_t>{}(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(k.size_bits);
    // Phases stay within 0..3, so the packed fields never overlap: code 0x41 with phases 2 and 3
    // gives 0x4123.
    mix((std::uint64_t{k.code} << 8) | (k.phase_x << 4) | k.phase_y);
    return h;
  }
};

using GlyphMap = std::unordered_map<GlyphKey, std::shared_ptr<const Glyph>, GlyphKeyHash>;

// Each thread its own: overlay threads never share or lock it.
thread_local GlyphMap GLYPHS;

// A fraction of 0.6 gives floor(2.4) = 2. The clamp holds 1.0 at 3, and NaN counts as 0.
std::uint8_t quarter(float fraction) {
  const float q = std::floor(4 * fraction);
  return static_cast<std::uint8_t>(std::isnan(q) ? 0 : std::clamp(q, 0.0f, 3.0f));
}

}  // namespace

std::shared_ptr<const Glyph> glyph(const Face& face, float size, char32_t c, float fx, float fy) {
  const GlyphKey key{&face, std::bit_cast<std::uint32_t>(size), c, quarter(fx), quarter(fy)};
  if (auto it = GLYPHS.find(key); it != GLYPHS.end()) return it->second;
  // Drawn at the key's phase rather than at fx and fy, so the stored glyph doesn't depend on which
  // fraction asked first.
  auto made = std::make_shared<const Glyph>(face.rasterise(c, size, key.phase_x / 4.0f, key.phase_y / 4.0f));
  // Emptied before the insert, so the new glyph stays; callers still holding older ones keep them
  // alive through their shared_ptr.
  if (GLYPHS.size() >= kGlyphCacheLimit) GLYPHS.clear();
  GLYPHS.emplace(key, made);
  return made;
}

std::size_t glyph_cache_size() { return GLYPHS.size(); }

}  // namespace stage_overlay::draw
