/*
 * Turns a pixel into a corrected green value and an alpha by its distance from the key colour in
 * the chroma plane. The constructor derives the limits from the look's settings; key_slow applies
 * them to one pixel. Greys have zero chroma whatever their brightness, so they stay opaque.
 */
#include "player/frame/green_key.hpp"

#include <algorithm>
#include <cmath>

namespace player::frame {
namespace {

float smoothstep(float e0, float e1, float x) {
  const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float cb_of(float r, float g, float b) { return -0.169f * r - 0.331f * g + 0.5f * b; }
float cr_of(float r, float g, float b) { return 0.5f * r - 0.419f * g - 0.081f * b; }

}  // namespace

std::uint8_t to_byte(float v) {
  const float scaled = std::round(v * 255.0f);  // rounds halves away from zero
  if (!(scaled > 0.0f)) return 0;               // also NaN
  return scaled >= 255.0f ? 255 : static_cast<std::uint8_t>(scaled);
}

GreenKey::GreenKey(const look::Green& green) {
  const auto key = green.key_colour();
  cbk_ = cb_of(key[0], key[1], key[2]);
  crk_ = cr_of(key[0], key[1], key[2]);
  const float s = static_cast<float>(std::clamp<std::int16_t>(green.strength, -100, 100)) / 100.0f;
  // Runs from 1.5 at strength -100 to 0.5 at 100: more strength lowers the limits for counting as
  // green and raises t0_, so more is removed.
  const float m = 1.0f - 0.5f * s;
  chroma_low_ = 0.04f * m;
  chroma_high_ = 0.075f * m;
  lead_low_ = 0.015f * m;
  lead_high_ = 0.05f * m;
  t0_ = 0.3f + 0.2f * s;
  // The added width lies between 0.05 and 0.2, so t1_ stays above t0_ and smoothstep does not
  // divide by zero.
  t1_ = t0_ + 0.1f * std::exp2(static_cast<float>(std::clamp<std::int16_t>(green.softness, -100, 100)) / 100.0f);
  glow_ = static_cast<float>(std::min<std::uint8_t>(green.glow, 100)) / 100.0f;
  // The lower green lead in byte steps: 3 at strength 0. A pixel leading by no more than this has
  // p = 0 and would leave key_slow unchanged and opaque.
  threshold_ = static_cast<std::uint8_t>(std::floor(0.015f * m * 255.0f));
}

Keyed GreenKey::key_slow(std::uint8_t rb, std::uint8_t gb, std::uint8_t bb) const {
  const float r = rb / 255.0f, g = gb / 255.0f, b = bb / 255.0f;
  const float cb = cb_of(r, g, b), cr = cr_of(r, g, b);
  const float d = std::hypot(cb - cbk_, cr - crk_);
  const float c = std::hypot(cb, cr);
  const float most = std::max(r, b);
  const float p = smoothstep(chroma_low_, chroma_high_, c) * smoothstep(lead_low_, lead_high_, g - most);
  // Transparent only when the pixel is clearly green and also near the key; either term can keep
  // it opaque.
  const float alpha = std::max(1.0f - p, smoothstep(t0_, t1_, d));
  // Pulls green down towards the larger of red and blue; the min keeps it from ever being raised.
  const float green = g + (std::min(most, g) - g) * p * glow_;
  return {to_byte(green), to_byte(alpha)};
}

const GreenKey& default_key() {
  static const GreenKey key{look::Green{}};
  return key;
}

}  // namespace player::frame
