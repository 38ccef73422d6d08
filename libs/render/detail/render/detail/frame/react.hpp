#pragma once
// An element's music reactions summed per target for one frame, and the
// palette colour they tint.
#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "core/color.hpp"
#include "core/music_frame.hpp"
#include "core/react.hpp"
#include "render/detail/frame/math.hpp"

namespace render::frame {

// The value of each music signal in one frame, in `Signal` order.
using SignalValues = std::array<float, 8>;
SignalValues signal_values(const core::features::MusicFrame& music);

// S(target): the sum of amount × signal over the entries aimed at each
// target, in `Target` order.
struct ReactSums {
  std::array<float, 8> sum{};
  bool any_spin = false;  // an entry aims at `spin`, whatever its amount

  ReactSums(std::span<const core::scene::React> entries, const SignalValues& signals);
  float operator[](core::scene::Target target) const { return sum[static_cast<std::size_t>(target)]; }
};

// The palette colour at `index`, white past the palette's end.
math::Vec3 palette_color(const std::vector<core::scene::LinearRgb>& colors, std::size_t index);

// `color` turned about the grey axis by `turns` full circles; channels below
// 0 are cut to 0. No turn leaves it unchanged.
math::Vec3 hue_shift(math::Vec3 color, float turns);

}  // namespace render::frame
