#include "powers/effect.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace powers::effect {
namespace {

// ⌊x / 255⌋ for every x up to 255 · 255, by a multiply and a shift.
constexpr std::uint32_t div255(std::uint32_t x) { return (x * 0x8081u) >> 23; }
constexpr bool div255_exact() {
  for (std::uint32_t x = 0; x <= 255 * 255; ++x)
    if (div255(x) != x / 255) return false;
  return true;
}
static_assert(div255_exact());

}  // namespace

void paint(std::span<std::uint8_t> frame, std::span<const std::uint8_t> picture, float opacity) {
  // Not-a-number counts as 0.
  const float clamped = opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f;
  const auto o = static_cast<std::uint32_t>(clamped * 256.0f);
  if (o == 0) return;  // the blend leaves every byte as it was
  const std::size_t pixels = std::min(frame.size(), picture.size()) / 4;
  std::uint8_t* d = frame.data();
  const std::uint8_t* s = picture.data();
  for (std::size_t i = 0; i < pixels; ++i, d += 4, s += 4) {
    if (s[3] == 0) continue;
    const std::uint32_t keep = 255 - ((o * s[3]) >> 8);
    for (int c = 0; c < 4; ++c)
      d[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, ((o * s[c]) >> 8) + div255(d[c] * keep)));
  }
}

float pulse_opacity(const board::Pulse& pulse, std::uint64_t now) {
  if (now < pulse.start || now - pulse.start >= pulse.ms) return 0.0f;
  const double t = static_cast<double>(now - pulse.start);
  const double ms = static_cast<double>(pulse.ms);
  const double envelope = std::min({t / 150.0, 1.0, (ms - t) / 400.0});
  const double beat = 0.8 + 0.2 * std::cos(2.0 * std::numbers::pi * t / 500.0);
  return static_cast<float>(std::clamp(beat * envelope, 0.0, 1.0));
}

}  // namespace powers::effect
