#pragma once
// Where a glyph goes: the pixel holding the pen and the pen's fraction in it
// (private to the draw module).
#include <cmath>
#include <cstdint>
#include <optional>

#include "stage_overlay/draw/text.hpp"

namespace stage_overlay::draw {

struct Pen {
  std::int64_t x = 0;
  std::int64_t y = 0;
  float fx = 0;
  float fy = 0;
};

// Nothing for a pen so far off (or not finite) that no picture holds it.
inline std::optional<Pen> pen_at(float x, float y) {
  constexpr float kFar = 1e7f;
  if (!(std::abs(x) < kFar && std::abs(y) < kFar)) return std::nullopt;
  const float px = std::floor(x), py = std::floor(y);
  return Pen{static_cast<std::int64_t>(px), static_cast<std::int64_t>(py), x - px, y - py};
}

// The left edge of a text `width` wide aligned on x.
inline float aligned_left(Align align, float x, float width) {
  switch (align) {
    case Align::Left: return x;
    case Align::Center: return x - width / 2;
    case Align::Right: break;
  }
  return x - width;
}

// The baseline of text whose capitals are centred on y.
inline float baseline(const Type& type, float y) { return y + type.face.cap() * type.size / 2; }

}  // namespace stage_overlay::draw
