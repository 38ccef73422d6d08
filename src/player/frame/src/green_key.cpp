#include "player/frame/green_key.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/cpu_features.hpp"
#include "key_weights.hpp"

namespace player::frame {
namespace {

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float weighted(const float (&w)[3], float r, float g, float b) { return w[0] * r + w[1] * g + w[2] * b; }
float cb_of(float r, float g, float b) { return weighted(kCbWeights, r, g, b); }
float cr_of(float r, float g, float b) { return weighted(kCrWeights, r, g, b); }

// hypot of two floats, correctly rounded: the products and their sum are
// exact enough in double precision (this is how the C library's hypotf works).
float hypot2(float x, float y) {
  const double xd = x, yd = y;
  return static_cast<float>(std::sqrt(xd * xd + yd * yd));
}

// i / 255 for every byte, the same values as dividing each time.
const std::array<float, 256>& unit_table() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<float>(i) / 255.0f;
    return t;
  }();
  return table;
}

}  // namespace

std::uint8_t to_byte(float v) {
  const float scaled = v * 255.0f;
  if (!(scaled >= 0.5f)) return 0;  // rounds to 0, negative, or NaN
  if (scaled >= 254.5f) return 255;
  // Halves away from zero; exact, since a float plus 0.5 fits in a double.
  return static_cast<std::uint8_t>(std::floor(static_cast<double>(scaled) + 0.5));
}

GreenKey::GreenKey(const look::Green& green) {
  const auto key = green.key_colour();
  n_.cbk = cb_of(key[0], key[1], key[2]);
  n_.crk = cr_of(key[0], key[1], key[2]);
  const float s = static_cast<float>(std::clamp<std::int16_t>(green.strength, -100, 100)) / 100.0f;
  const float m = 1.0f - 0.5f * s;
  n_.chroma_low = 0.04f * m;
  n_.chroma_high = 0.075f * m;
  n_.lead_low = 0.015f * m;
  n_.lead_high = 0.05f * m;
  n_.t0 = 0.3f + 0.2f * s;
  n_.t1 = n_.t0 + 0.1f * std::exp2(static_cast<float>(std::clamp<std::int16_t>(green.softness, -100, 100)) / 100.0f);
  n_.glow = static_cast<float>(std::min<std::uint8_t>(green.glow, 100)) / 100.0f;
  threshold_ = static_cast<std::uint8_t>(std::floor(0.015f * m * 255.0f));
  constexpr float kInside = 0.001f;
  deep_.on = n_.glow == 1.0f && n_.t0 > kInside;
  deep_.cbk = n_.cbk * 255.0f, deep_.crk = n_.crk * 255.0f;
  const float chroma = (n_.chroma_high + kInside) * 255.0f, distance = (n_.t0 - kInside) * 255.0f;
  deep_.chroma_squared = chroma * chroma, deep_.distance_squared = distance * distance;
  deep_.lead = static_cast<int>(std::ceil((n_.lead_high + kInside) * 255.0f));
}

Keyed GreenKey::key_slow(std::uint8_t rb, std::uint8_t gb, std::uint8_t bb) const {
  const auto& unit = unit_table();
  const float r = unit[rb], g = unit[gb], b = unit[bb];
  const float cb = cb_of(r, g, b), cr = cr_of(r, g, b);
  const float d = hypot2(cb - n_.cbk, cr - n_.crk);
  const float c = hypot2(cb, cr);
  const float most = std::max(r, b);
  const float p = smoothstep(n_.chroma_low, n_.chroma_high, c) * smoothstep(n_.lead_low, n_.lead_high, g - most);
  const float alpha = std::max(1.0f - p, smoothstep(n_.t0, n_.t1, d));
  const float green = g + (std::min(most, g) - g) * p * n_.glow;
  return {to_byte(green), to_byte(alpha)};
}

RowBuild row_build() {
  const base::CpuFeatures& cpu = base::cpu_features();
  if (!cpu.avx2) return RowBuild::Portable;
  return cpu.avx512_vbmi ? RowBuild::Avx512 : RowBuild::Avx2;
}

void KeyMemo::apply(std::uint32_t* pixels, std::uint8_t* alpha, std::size_t n, RowBuild build) {
  std::size_t done = build == RowBuild::Avx512 ? key_row_avx512(*this, pixels, alpha, n) : 0;
  if (build != RowBuild::Portable) done += key_row_avx2(*this, pixels + done, alpha + done, n - done);
  apply_portable(pixels + done, alpha + done, n - done);
}

void KeyMemo::apply_portable(std::uint32_t* pixels, std::uint8_t* alpha, std::size_t n) {
  // First every pixel as if it were left alone, with 0 as the mark of those
  // that are not: a pixel left alone always has alpha 255.
  const int threshold = key_.byte_threshold();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t p = pixels[i];
    const int b = p & 0xFF, g = (p >> 8) & 0xFF, r = (p >> 16) & 0xFF;
    alpha[i] = g - (r > b ? r : b) > threshold ? 0 : 255;
    pixels[i] = p | 0xFF000000u;
  }
  // Then the marked ones through the memo, eight marks read at once; a colour
  // like the one before it (flat parts of a picture) skips the memo.
  std::uint32_t last_colour = 0xFFFFFFFFu;  // no colour
  Keyed last{};
  for (std::size_t block = 0; block < n; block += 8) {
    const std::size_t end = std::min(n, block + 8);
    if (end == block + 8) {
      std::uint64_t marks;
      std::memcpy(&marks, alpha + block, 8);
      if (marks == ~std::uint64_t{0}) continue;
    }
    for (std::size_t i = block; i < end; ++i) {
      if (alpha[i] != 0) continue;
      const std::uint32_t p = pixels[i], colour = p & 0xFFFFFFu;
      if (colour != last_colour) last = remembered(colour), last_colour = colour;
      pixels[i] = (p & 0xFFFF00FFu) | std::uint32_t{last.green} << 8;
      alpha[i] = last.alpha;
    }
  }
}

const GreenKey& default_key() {
  static const GreenKey key{look::Green{}};
  return key;
}

KeyMemo& default_key_memo() {
  thread_local KeyMemo memo{default_key()};
  return memo;
}

}  // namespace player::frame
