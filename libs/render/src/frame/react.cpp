// Music reactions of the classic elements.
#include "render/detail/frame/react.hpp"

#include <algorithm>
#include <cmath>

namespace render::frame {
namespace {

using math::Vec3;

using math::kTwoPi;

}  // namespace

SignalValues signal_values(const core::features::MusicFrame& music) {
  float in_bar = music.bar - std::trunc(music.bar);
  // Keeps the bar phase from 0 up to 1 before the first bar too: -0.25 becomes 0.75.
  if (in_bar < 0.0f) in_bar += 1.0f;
  // ReactSums indexes this list by the value of entry.from, so its order must follow that enum.
  return {music.energy, music.bass, music.mid, music.high, music.onset, music.kick, music.beat_level, in_bar};
}

ReactSums::ReactSums(std::span<const core::scene::React> entries, const SignalValues& signals) {
  for (const auto& entry : entries) {
    // Entries with the same target add up.
    sum[static_cast<std::size_t>(entry.to)] += entry.amount * signals[static_cast<std::size_t>(entry.from)];
    any_spin = any_spin || entry.to == core::scene::Target::Spin;
  }
}

Vec3 palette_color(const std::vector<core::scene::LinearRgb>& colors, std::size_t index) {
  return index < colors.size() ? math::vec3(colors[index]) : Vec3{1.0f, 1.0f, 1.0f};
}

Vec3 hue_shift(Vec3 color, float turns) {
  if (turns == 0.0f) return color;
  const float theta = kTwoPi * turns;
  const float c = std::cos(theta);
  const float s = std::sin(theta);
  // Rotates about the grey diagonal, so greys keep their colour and a third of a turn takes pure
  // red to pure green.
  const float k = 1.0f / std::sqrt(3.0f);
  const Vec3 axis{k, k, k};
  const Vec3 turned = color * c + math::cross(axis, color) * s + axis * (math::dot(axis, color) * (1.0f - c));
  // The rotation can push a channel of a saturated colour below zero, which is cut off here.
  return {std::max(turned.x, 0.0f), std::max(turned.y, 0.0f), std::max(turned.z, 0.0f)};
}

}  // namespace render::frame
